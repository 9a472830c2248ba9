#include "util/inflate_buffer.h"

#include <cstring>
#include <new>

#include "util/errors.h"
#include "util/inflate.h"

#ifdef VONDREL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace vondrel {

namespace {
// Collects output up to a limit; past it, inflation is abandoned.
class LimitedSink : public TSink {
 public:
  LimitedSink(TBuffer& out, size_t limit) : out_(out), limit_(limit) {}
  struct TooLarge {};
  void Write(const void* data, size_t n) override {
    if (n > limit_ - out_.size) throw TooLarge();
    if (out_.size + n > capacity_) {
      size_t cap = capacity_ ? capacity_ : 64 * 1024;
      while (cap < out_.size + n) cap *= 2;
      if (cap > limit_) cap = limit_;
      std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[cap]);
      if (!bigger) throw EStreamOutOfMemory();
      if (out_.size) std::memcpy(bigger.get(), out_.bytes.get(), out_.size);
      out_.bytes = std::move(bigger);
      capacity_ = cap;
      out_.capacity = cap;
    }
    std::memcpy(out_.bytes.get() + out_.size, data, n);
    out_.size += n;
  }

 private:
  TBuffer& out_;
  size_t limit_;
  size_t capacity_ = 0;
};

bool InflateWithZlib(const uint8_t* in, size_t n, size_t maxOut, TBuffer& out) {
  out.bytes.reset();
  out.size = 0;
  out.capacity = 0;
  LimitedSink sink(out, maxOut);
  TInflater inflater;
  try {
    inflater.Feed(in, n, sink);
  } catch (const LimitedSink::TooLarge&) {
    return false;
  }
  out.complete = inflater.Finished();
  return true;
}
}  // namespace

#ifdef VONDREL_HAVE_LIBDEFLATE

TBufferInflater::TBufferInflater() : deflater_(libdeflate_alloc_decompressor()) {
  if (!deflater_) throw EOutOfMemory();
}
TBufferInflater::~TBufferInflater() {
  libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(deflater_));
}

bool TBufferInflater::Inflate(const uint8_t* in, size_t n, size_t maxOut, TBuffer& out) {
  // Start from a guess at the ratio, or the whole buffer handed in when that
  // is larger, and grow; the package stores no size.
  size_t want = n * 4 < 64 * 1024 ? 64 * 1024 : n * 4;
  if (out.bytes && out.capacity > want) want = out.capacity;
  if (want > maxOut) want = maxOut;
  for (;;) {
    if (!out.bytes || out.capacity < want) {
      out.bytes.reset();
      out.capacity = 0;
      out.bytes.reset(new (std::nothrow) uint8_t[want ? want : 1]);
      if (!out.bytes) throw EStreamOutOfMemory();
      out.capacity = want;
    }
    size_t used = 0, produced = 0;
    const libdeflate_result r = libdeflate_zlib_decompress_ex(
        static_cast<libdeflate_decompressor*>(deflater_), in, n, out.bytes.get(), want, &used, &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      out.size = produced;
      out.complete = true;
      return true;
    }
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE && want < maxOut) {
      want = want > maxOut / 2 ? maxOut : want * 2;
      continue;
    }
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE) return false;
    // Bad or truncated data: zlib decides, so both paths say the same.
    return InflateWithZlib(in, n, maxOut, out);
  }
}

#else

TBufferInflater::TBufferInflater() : deflater_(nullptr) {}
TBufferInflater::~TBufferInflater() = default;

bool TBufferInflater::Inflate(const uint8_t* in, size_t n, size_t maxOut, TBuffer& out) {
  return InflateWithZlib(in, n, maxOut, out);
}

#endif

}  // namespace vondrel
