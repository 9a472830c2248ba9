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
  item.owner = this;
  return item;
}

void TEntryPrefetcher::Recycle(TBuffer&& buffer) {
  if (!buffer.bytes) return;
  os::Locked lock(monitor_);
  buffer.size = 0;
  buffer.complete = false;
  free_.push_back(std::move(buffer));
  monitor_.NotifyAll();
}

// Every buffer counts against the budget from its allocation until the worker
// drops it; written ones come back and are used again. Room is made for the
// worst case, the buffer growing to need.
bool TEntryPrefetcher::Acquire(TBuffer& buffer, size_t need) {
  os::Locked lock(monitor_);
  for (;;) {
    if (stop_) return false;
    if (!buffer.bytes && !free_.empty()) {
      size_t best = 0;
      for (size_t k = 1; k < free_.size(); ++k)
        if (free_[k].capacity > free_[best].capacity) best = k;
      buffer = std::move(free_[best]);
      free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(best));
    }
    const size_t growth = need - (buffer.capacity < need ? buffer.capacity : need);
    while (waiting_ + growth > budget_ && !free_.empty()) {
      waiting_ -= free_.back().capacity;
      free_.pop_back();
    }
    if (waiting_ + growth <= budget_ || waiting_ == buffer.capacity) break;
    monitor_.Wait();
  }
  waiting_ -= buffer.capacity;  // counted again, at its final size, by Push
  return true;
}

void TEntryPrefetcher::Push(TPrefetched&& item) {
  os::Locked lock(monitor_);
  waiting_ += item.content.capacity;
  ready_.push_back(std::move(item));
  monitor_.NotifyAll();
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
      if (!Acquire(item.content, maxEntry_)) return;
      try {
        if (!inflater) inflater.reset(new TBufferInflater());
        if (c > compressedCap) {
          compressed.reset(new uint8_t[c]);
          compressedCap = c;
        }
        if (file_.ReadAt(entry.dataOffset, compressed.get(), c) != c) throw EReadError();
        item.inMemory = inflater->Inflate(compressed.get(), c, maxEntry_, item.content);
      } catch (const std::bad_alloc&) {
        item.inMemory = false;  // no room to hold it: let the caller stream it
      } catch (...) {
        item.content = TBuffer();
        item.error = std::current_exception();
      }
      if (!item.inMemory && item.content.bytes) {
        // Too large after all: its buffer goes back to the pool, the writer streams it.
        os::Locked lock(monitor_);
        waiting_ += item.content.capacity;
        free_.push_back(std::move(item.content));
        item.content = TBuffer();
      }
    }
    Push(std::move(item));
  }
}

}  // namespace vondrel
