#include <windows.h>
#include <process.h>

#include <new>

#include "os/thread.h"

namespace os {

struct Monitor::Impl {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE cond;
};

Monitor::Monitor() : impl_(new Impl) {
  InitializeCriticalSection(&impl_->lock);
  InitializeConditionVariable(&impl_->cond);
}
Monitor::~Monitor() { DeleteCriticalSection(&impl_->lock); }
void Monitor::Enter() { EnterCriticalSection(&impl_->lock); }
void Monitor::Leave() { LeaveCriticalSection(&impl_->lock); }
void Monitor::Wait() { SleepConditionVariableCS(&impl_->cond, &impl_->lock, INFINITE); }
void Monitor::NotifyAll() { WakeAllConditionVariable(&impl_->cond); }

struct Thread::Impl {
  HANDLE handle;
  void (*fn)(void*);
  void* arg;
};

namespace {
unsigned __stdcall Trampoline(void* p) {
  auto* impl = static_cast<Thread::Impl*>(p);
  impl->fn(impl->arg);
  return 0;
}
}  // namespace

Thread::Thread(void (*fn)(void*), void* arg) : impl_(new Impl{nullptr, fn, arg}) {
  // _beginthreadex sets up the C runtime's data for the new thread.
  impl_->handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Trampoline, impl_.get(), 0, nullptr));
  if (!impl_->handle) throw std::bad_alloc();
}

Thread::~Thread() {
  WaitForSingleObject(impl_->handle, INFINITE);
  CloseHandle(impl_->handle);
}

}  // namespace os
