#include "engine/prefetch.h"

#include <new>

#include "util/errors.h"

namespace vondrel {

TEntryPrefetcher::TEntryPrefetcher(const os::InputFile& file, const std::vector<TEntryInfo>& entries,
                                   size_t maxEntry, size_t budget)
    : file_(file), entries_(entries), maxEntry_(maxEntry), budget_(budget), worker_([this] { Work(); }) {}

TEntryPrefetcher::~TEntryPrefetcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

TPrefetched TEntryPrefetcher::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty(); });
  TPrefetched item = std::move(ready_.front());
  ready_.pop_front();
  waiting_ -= item.content.size;
  lock.unlock();
  changed_.notify_all();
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
    std::unique_lock<std::mutex> lock(mutex_);
    // Hold at most the budget, but always let one entry through.
    changed_.wait(lock, [&] { return stop_ || waiting_ == 0 || waiting_ + item.content.size <= budget_; });
    if (stop_) return;
    waiting_ += item.content.size;
    ready_.push_back(std::move(item));
    lock.unlock();
    changed_.notify_all();
  }
}

}  // namespace vondrel
