// The inflate floor of the benchmark: reads a package the way an extraction
// run does (TExtractor::Entries, then each entry's stream) and inflates every
// entry with the engine's own inflaters, discarding the output. Nothing is
// written, so its time is what inflating alone costs.
//
// Usage: inflate_floor [--zlib] PACKAGE
//   --zlib   stream every entry through zlib (TInflater) instead of inflating
//            small entries whole with TBufferInflater, as the engine does
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/extractor.h"
#include "util/errors.h"
#include "util/inflate.h"
#include "util/inflate_buffer.h"

namespace {

// The engine's limits (engine/extractor.cpp): entries whose stream fits are
// inflated whole, larger ones stream through a fixed buffer.
constexpr size_t kMaxWholeEntry = 4 << 20;
constexpr size_t kReadChunk = 256 * 1024;

class DiscardSink : public vondrel::TSink {
 public:
  void Write(const void*, size_t n) override { bytes += n; }
  uint64_t bytes = 0;
};

uint64_t StreamEntry(const os::InputFile& file, const vondrel::TEntryInfo& e, uint8_t* buf) {
  DiscardSink sink;
  vondrel::TInflater inflater;
  int64_t left = e.compressed, pos = e.dataOffset;
  while (left > 0 && !inflater.Finished()) {
    const size_t want = static_cast<size_t>(left < static_cast<int64_t>(kReadChunk) ? left : kReadChunk);
    if (file.ReadAt(pos, buf, want) != want) throw vondrel::EReadError();
    inflater.Feed(buf, want, sink);
    pos += static_cast<int64_t>(want);
    left -= static_cast<int64_t>(want);
  }
  return inflater.TotalOut();
}

}  // namespace

int main(int argc, char** argv) {
  bool zlibOnly = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--zlib") == 0)
      zlibOnly = true;
    else
      args.push_back(argv[i]);
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: inflate_floor [--zlib] PACKAGE\n");
    return 2;
  }
  const std::string& path = args[0];
  try {
    const auto start = std::chrono::steady_clock::now();
    vondrel::TExtractor ex(path);
    const std::vector<vondrel::TEntryInfo> entries = ex.Entries();
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kReadChunk]);
    std::vector<uint8_t> whole;
    vondrel::TBufferInflater buffered;
    vondrel::TBuffer content;
    uint64_t in = 0, out = 0, streamed = 0;
    for (const vondrel::TEntryInfo& e : entries) {
      const size_t c = static_cast<size_t>(e.compressed);
      in += c;
      if (!zlibOnly && c <= kMaxWholeEntry) {
        if (whole.size() < c) whole.resize(c);
        if (ex.FStream->ReadAt(e.dataOffset, whole.data(), c) != c) throw vondrel::EReadError();
        if (buffered.Inflate(whole.data(), c, kMaxWholeEntry, content)) {
          out += content.size;
          continue;
        }
      }
      ++streamed;
      out += StreamEntry(*ex.FStream, e, chunk.get());
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu entries (%llu streamed), %llu bytes in, %llu bytes out, %.3f s, %.0f MB/s out\n",
                entries.size(), static_cast<unsigned long long>(streamed), static_cast<unsigned long long>(in),
                static_cast<unsigned long long>(out), secs, secs > 0 ? out / secs / 1e6 : 0.0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "inflate_floor: %s: %s\n", path.c_str(), e.what());
    return 1;
  }
}
