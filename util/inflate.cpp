#include "util/inflate.h"

#include <zlib.h>

#include <memory>
#include <new>

#include "util/errors.h"

namespace vondrel {

namespace {
constexpr size_t kOutChunk = 256 * 1024;
}

TInflater::TInflater() : z_(new (std::nothrow) z_stream()) {
  if (!z_) throw EOutOfMemory();
  if (inflateInit(z_) != Z_OK) {
    delete z_;
    throw EOutOfMemory();
  }
}

TInflater::~TInflater() {
  inflateEnd(z_);
  delete z_;
}

void TInflater::Reset() {
  inflateReset(z_);
  finished_ = false;
  total_ = 0;
}

size_t TInflater::Feed(const uint8_t* in, size_t n, TSink& sink) {
  if (finished_ || n == 0) return 0;
  // One output chunk per inflater, reused for every call.
  if (!out_) out_.reset(new uint8_t[kOutChunk]);
  uint8_t* const out = out_.get();
  z_->next_in = const_cast<Bytef*>(in);
  z_->avail_in = static_cast<uInt>(n);
  for (;;) {
    z_->next_out = out;
    z_->avail_out = static_cast<uInt>(kOutChunk);
    const int r = inflate(z_, Z_NO_FLUSH);
    const size_t produced = kOutChunk - z_->avail_out;
    if (r == Z_MEM_ERROR) throw EOutOfMemory();
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw EZlibError();
    if (produced) {
      sink.Write(out, produced);
      total_ += produced;
    }
    if (r == Z_STREAM_END) {
      finished_ = true;
      break;
    }
    if (r == Z_BUF_ERROR || (z_->avail_in == 0 && z_->avail_out != 0)) break;
  }
  return n - z_->avail_in;
}

void InflateStream(TMemoryStream& source, TMemoryStream& dest) {
  TInflater inflater;
  inflater.Feed(source.Data(), source.Size(), dest);
  source.SetPosition(source.Size());
}

}  // namespace vondrel
