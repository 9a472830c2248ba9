// Walking the entry headers, and checking one entry's stream without writing.
#include "engine/package.h"

#include <cstring>
#include <memory>

#include "util/errors.h"
#include "util/inflate.h"

namespace vondrel {

namespace {
std::string Ordinal(int32_t index) { return "entry " + std::to_string(index); }

// Counts inflated bytes and throws them away.
class CountingSink : public TSink {
 public:
  uint64_t bytes = 0;
  void Write(const void*, size_t n) override { bytes += n; }
};

int32_t Le32(const uint8_t* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}
}  // namespace

bool ReadInt32At(const os::InputFile& file, int64_t pos, int32_t& value) {
  uint8_t b[4];
  if (pos < 0 || file.ReadAt(pos, b, 4) != 4) return false;
  value = Le32(b);
  return true;
}

namespace {
// Reads the entry headers through a window, so that small entries cost no
// system call each.
class THeaderReader {
 public:
  THeaderReader(const os::InputFile& file, int64_t end) : file_(file), end_(end) {}
  // The n bytes at pos, or nullptr when they cannot be read.
  const uint8_t* At(int64_t pos, size_t n) {
    if (pos < start_ || pos + static_cast<int64_t>(n) > start_ + static_cast<int64_t>(len_)) {
      if (n > sizeof buf_ || pos < 0 || pos >= end_) return nullptr;
      start_ = pos;
      const int64_t left = end_ - pos;
      len_ = file_.ReadAt(pos, buf_, left < static_cast<int64_t>(sizeof buf_) ? static_cast<size_t>(left) : sizeof buf_);
      if (len_ < n) return nullptr;
    }
    return buf_ + (pos - start_);
  }

 private:
  const os::InputFile& file_;
  int64_t end_;
  int64_t start_ = 0;
  size_t len_ = 0;
  uint8_t buf_[16 * 1024];
};

}  // namespace

std::vector<TEntryInfo> ScanEntries(const os::InputFile& file, int64_t firstEntry, int64_t blockEnd,
                                    int32_t count) {
  std::vector<TEntryInfo> entries;
  const int64_t size = file.Size();
  if (blockEnd > size) blockEnd = size;
  std::unique_ptr<THeaderReader> reader(new THeaderReader(file, blockEnd));
  int64_t pos = firstEntry;
  for (int32_t i = 1; i <= count; ++i) {
    TEntryInfo e;
    e.index = i;
    int32_t c = 0, l = 0;
    const uint8_t* head = pos + 8 > blockEnd ? nullptr : reader->At(pos, 8);
    if (head) {
      c = Le32(head);
      l = Le32(head + 4);
    }
    if (!head)
      throw EBadPackage("Damaged package: " + Ordinal(i) + " of " + std::to_string(count) +
                        " lies past the end of the entries");
    if (l < 0) throw EBadPackage("Damaged package: " + Ordinal(i) + " has a negative name length");
    if (c <= 0) throw EBadPackage("Damaged package: " + Ordinal(i) + " has no compressed data");
    const int64_t end = pos + 8 + static_cast<int64_t>(l) + c;
    if (end > blockEnd)
      throw EBadPackage("Damaged package: " + Ordinal(i) + " reaches past the end of the entries");
    if (l > kMaxTextBytes)
      throw EBadPackage("Damaged package: " + Ordinal(i) + " claims a name of " + std::to_string(l) + " bytes");
    std::string name(static_cast<size_t>(l), '\0');
    if (const uint8_t* bytes = reader->At(pos + 8, name.size()))
      std::memcpy(&name[0], bytes, name.size());
    else if (file.ReadAt(pos + 8, &name[0], name.size()) != name.size())
      throw EReadError();
    const size_t nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    e.name = std::move(name);
    e.dataOffset = pos + 8 + l;
    e.compressed = c;
    entries.push_back(std::move(e));
    pos = end;
  }
  return entries;
}

TVerifyResult VerifyEntry(const os::InputFile& file, const TEntryInfo& entry) {
  TVerifyResult result;
  TInflater inflater;
  CountingSink sink;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[1 << 20]);
  int64_t left = entry.compressed, pos = entry.dataOffset;
  size_t unused = 0;
  try {
    while (left > 0) {
      const size_t want = static_cast<size_t>(left < (1 << 20) ? left : (1 << 20));
      const size_t got = file.ReadAt(pos, buf.get(), want);
      if (got == 0) break;
      const size_t used = inflater.Feed(buf.get(), got, sink);
      if (inflater.Finished()) unused += got - used;
      pos += static_cast<int64_t>(got);
      left -= static_cast<int64_t>(got);
    }
  } catch (const EZlibError&) {
    result.size = sink.bytes;
    result.problem = "damaged data (the stream is invalid or its Adler-32 does not match)";
    return result;
  }
  result.size = sink.bytes;
  if (left > 0)
    result.problem = "the package ends inside this entry";
  else if (!inflater.Finished())
    result.problem = "truncated stream (it ends before its Adler-32)";
  else if (unused > 0)
    result.problem = std::to_string(unused) + " stray bytes after the end of the stream";
  result.ok = result.problem.empty();
  return result;
}

}  // namespace vondrel
