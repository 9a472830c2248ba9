// Inflates the entries of a run ahead of the writer, on a second thread, so
// that inflating and writing files overlap. Entries come out strictly in
// package order; what the caller does with them (progress events, questions,
// saving) keeps its order on the caller's thread.
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

#include "engine/package.h"
#include "os/thread.h"
#include "util/inflate_buffer.h"

namespace vondrel {

class TEntryPrefetcher;

struct TPrefetched {
  bool inMemory = false;     // false: too large to hold, the caller streams it
  TBuffer content;           // the inflated bytes when inMemory
  std::exception_ptr error;  // inflation failed: raise it when this entry's turn comes
  TEntryPrefetcher* owner = nullptr;  // takes content back for reuse
};

class TEntryPrefetcher {
 public:
  // Entries whose content exceeds maxEntry are left to the caller; buffers of
  // at most budget bytes in all exist at any time (allocated, not just used).
  TEntryPrefetcher(const os::InputFile& file, const std::vector<TEntryInfo>& entries, size_t maxEntry,
                   size_t budget);
  ~TEntryPrefetcher();  // stops the worker and waits for it
  TEntryPrefetcher(const TEntryPrefetcher&) = delete;
  TEntryPrefetcher& operator=(const TEntryPrefetcher&) = delete;

  // The next entry in package order; waits until it is ready.
  TPrefetched Next();
  // Hands a written buffer back, to be used again for a later entry.
  void Recycle(TBuffer&& buffer);

 private:
  static void Run(void* self) { static_cast<TEntryPrefetcher*>(self)->Work(); }
  void Work();
  bool Acquire(TBuffer& buffer, size_t need);  // false when stopped
  void Push(TPrefetched&& item);

  const os::InputFile& file_;
  const std::vector<TEntryInfo>& entries_;
  const size_t maxEntry_, budget_;
  os::Monitor monitor_;  // guards ready_, free_, waiting_ and stop_
  std::deque<TPrefetched> ready_;
  std::vector<TBuffer> free_;  // written buffers, kept for reuse
  size_t waiting_ = 0;  // bytes allocated for buffers in ready_, free_ and with the writer
  bool stop_ = false;
  std::unique_ptr<os::Thread> worker_;  // last: it starts once the rest is set up
};

}  // namespace vondrel
