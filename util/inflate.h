// Entry inflation on zlib: one zlib stream (RFC 1950) per package entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include "util/streams.h"

struct z_stream_s;

namespace vondrel {

// RAII around one zlib inflate state (zlib header, 32 KiB window). Feed it the
// compressed bytes piece by piece; output goes to the sink in chunks.
class TInflater {
 public:
  TInflater();  // EOutOfMemory when zlib cannot set up its state
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  void Reset();
  // Inflates n input bytes into sink. Stops at the end of the zlib stream:
  // Feed then returns how many input bytes were used, and later calls take
  // nothing (bytes after the stream are ignored). Bad data (a wrong header,
  // invalid deflate data, an Adler-32 that does not match) throws EZlibError.
  size_t Feed(const uint8_t* in, size_t n, TSink& sink);
  // True once the whole stream, Adler-32 included, has been seen.
  bool Finished() const { return finished_; }
  uint64_t TotalOut() const { return total_; }

 private:
  z_stream_s* z_;
  std::unique_ptr<uint8_t[]> out_;
  bool finished_ = false;
  uint64_t total_ = 0;  // zlib's own count is 32-bit on some systems
};

// Inflates the zlib stream held in source, from its first byte whatever its
// position, appending the content to dest at its position. Bad data raises
// EZlibError; a truncated stream raises nothing and leaves what could be
// inflated.
void InflateStream(TMemoryStream& source, TMemoryStream& dest);

}  // namespace vondrel
