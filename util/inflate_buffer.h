// Inflating a whole zlib stream that sits in memory, for entries small enough
// to be held whole. Natively libdeflate does the work (several times faster
// than zlib); zlib takes over where its answer would differ from zlib's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vondrel {

struct TBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  bool complete = false;  // the stream ended with its Adler-32, not cut short
  size_t capacity = 0;    // bytes allocated; a buffer handed in again is reused
};

class TBufferInflater {
 public:
  TBufferInflater();
  ~TBufferInflater();
  TBufferInflater(const TBufferInflater&) = delete;
  TBufferInflater& operator=(const TBufferInflater&) = delete;

  // Inflates the stream in in[0..n) into out. Returns false, with out
  // undefined, when the content is larger than maxOut. Like the streaming
  // inflater: bad data throws EZlibError, a truncated stream gives what could
  // be inflated, bytes after the end of the stream are ignored.
  bool Inflate(const uint8_t* in, size_t n, size_t maxOut, TBuffer& out);

 private:
  void* deflater_;  // libdeflate's decompressor where it is available
};

}  // namespace vondrel
