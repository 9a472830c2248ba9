// A worker thread and a monitor (a lock with one condition), the little the
// engine needs to inflate ahead on a second core. Win32 primitives on Windows
// keep the C++ runtime's thread support out of the small extractor program.
#pragma once
#include <memory>

namespace os {

class Monitor {
 public:
  Monitor();
  ~Monitor();
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  void Enter();
  void Leave();
  void Wait();       // between Enter and Leave: releases the lock until notified
  void NotifyAll();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Holds a monitor's lock for a scope.
class Locked {
 public:
  explicit Locked(Monitor& m) : m_(m) { m_.Enter(); }
  ~Locked() { m_.Leave(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Monitor& m_;
};

// Runs fn(arg) on a new thread; the destructor waits for it to end.
class Thread {
 public:
  Thread(void (*fn)(void*), void* arg);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace os
