#include <pthread.h>

#include <new>

#include "os/os.h"
#include "os/thread.h"

namespace os {

struct Monitor::Impl {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
};

Monitor::Monitor() : impl_(new Impl) {}
Monitor::~Monitor() {
  pthread_cond_destroy(&impl_->cond);
  pthread_mutex_destroy(&impl_->mutex);
}
void Monitor::Enter() { pthread_mutex_lock(&impl_->mutex); }
void Monitor::Leave() { pthread_mutex_unlock(&impl_->mutex); }
void Monitor::Wait() { pthread_cond_wait(&impl_->cond, &impl_->mutex); }
void Monitor::NotifyAll() { pthread_cond_broadcast(&impl_->cond); }

struct Thread::Impl {
  pthread_t thread;
  void (*fn)(void*);
  void* arg;
};

namespace {
void* Trampoline(void* p) {
  auto* impl = static_cast<Thread::Impl*>(p);
  impl->fn(impl->arg);
  return nullptr;
}
}  // namespace

Thread::Thread(void (*fn)(void*), void* arg) : impl_(new Impl{pthread_t(), fn, arg}) {
  if (pthread_create(&impl_->thread, nullptr, Trampoline, impl_.get()) != 0) throw std::bad_alloc();
}

Thread::~Thread() { pthread_join(impl_->thread, nullptr); }

}  // namespace os
