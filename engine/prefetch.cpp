#include "engine/prefetch.h"

#include <new>

#include "util/errors.h"

namespace vondrel {

TEntryPrefetcher::TEntryPrefetcher(const os::InputFile& file, const std::vector<TEntryInfo>& entries,
                                   size_t maxEntry, size_t budget)
    : file_(file), entries_(entries), maxEntry_(maxEntry), budget_(budget), worker_(new os::Thread(Run, this)) {}

TEntryPrefetcher::~TEntryPrefetcher() {
  {
    os::Locked lock(monitor_);
    stop_ = true;
    monitor_.NotifyAll();
  }
  worker_.reset();  // waits for the worker to end
}

TPrefetched TEntryPrefetcher::Next() {
  os::Locked lock(monitor_);
  while (ready_.empty()) monitor_.Wait();
  TPrefetched item = std::move(ready_.front());
  ready_.pop_front();
  waiting_ -= item.content.size;
  monitor_.NotifyAll();
  return item;
}

void TEntryPrefetcher::Work() {
  std::unique_ptr<TBufferInflater> inflater;
  std::unique_ptr<uint8_t[]> compressed;
  size_t compressedCap = 0;
  for (const TEntryInfo& entry : entries_) {
    TPrefetched item;
    // A stream larger than the content limit cannot fit it either; such
    // entries are streamed by the caller without reading them twice.
    const size_t c = static_cast<size_t>(entry.compressed);
    if (c <= maxEntry_) {
      try {
        if (!inflater) inflater.reset(new TBufferInflater());
        if (c > compressedCap) {
          compressed.reset(new uint8_t[c]);
          compressedCap = c;
        }
        if (file_.ReadAt(entry.dataOffset, compressed.get(), c) != c) throw EReadError();
        item.inMemory = inflater->Inflate(compressed.get(), c, maxEntry_, item.content);
        if (!item.inMemory) item.content = TBuffer();
      } catch (const std::bad_alloc&) {
        item = TPrefetched();  // no room to hold it: let the caller stream it
      } catch (...) {
        item.content = TBuffer();
        item.error = std::current_exception();
      }
    }
    os::Locked lock(monitor_);
    // Hold at most the budget, but always let one entry through.
    while (!stop_ && waiting_ != 0 && waiting_ + item.content.size > budget_) monitor_.Wait();
    if (stop_) return;
    waiting_ += item.content.size;
    ready_.push_back(std::move(item));
    monitor_.NotifyAll();
  }
}

}  // namespace vondrel
