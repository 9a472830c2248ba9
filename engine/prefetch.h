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

struct TPrefetched {
  bool inMemory = false;     // false: too large to hold, the caller streams it
  TBuffer content;           // the inflated bytes when inMemory
  std::exception_ptr error;  // inflation failed: raise it when this entry's turn comes
};

class TEntryPrefetcher {
 public:
  // Entries whose content exceeds maxEntry are left to the caller; at most
  // budget bytes of inflated content wait at any time.
  TEntryPrefetcher(const os::InputFile& file, const std::vector<TEntryInfo>& entries, size_t maxEntry,
                   size_t budget);
  ~TEntryPrefetcher();  // stops the worker and waits for it
  TEntryPrefetcher(const TEntryPrefetcher&) = delete;
  TEntryPrefetcher& operator=(const TEntryPrefetcher&) = delete;

  // The next entry in package order; waits until it is ready.
  TPrefetched Next();

 private:
  static void Run(void* self) { static_cast<TEntryPrefetcher*>(self)->Work(); }
  void Work();

  const os::InputFile& file_;
  const std::vector<TEntryInfo>& entries_;
  const size_t maxEntry_, budget_;
  os::Monitor monitor_;  // guards ready_, waiting_ and stop_
  std::deque<TPrefetched> ready_;
  size_t waiting_ = 0;  // bytes held in ready_
  bool stop_ = false;
  std::unique_ptr<os::Thread> worker_;  // last: it starts once the rest is set up
};

}  // namespace vondrel
