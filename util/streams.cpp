#include "util/streams.h"

#include <cstring>
#include <new>

#include "util/errors.h"

namespace vondrel {

void TMemoryStream::Write(const void* data, size_t n) {
  if (n == 0) return;
  if (n > bytes_.max_size() - pos_) throw EStreamOutOfMemory();
  try {
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
  } catch (const std::bad_alloc&) {
    throw EStreamOutOfMemory();
  }
  std::memcpy(bytes_.data() + pos_, data, n);
  pos_ += n;
}

size_t TMemoryStream::Read(void* data, size_t n) {
  if (pos_ >= bytes_.size()) return 0;
  if (n > bytes_.size() - pos_) n = bytes_.size() - pos_;
  std::memcpy(data, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

void TMemoryStream::Clear() {
  bytes_.clear();
  pos_ = 0;
}

}  // namespace vondrel
