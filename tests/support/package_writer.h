// Test fixture: lays down packages byte by byte behind any "program image",
// including broken ones, so every test builds exactly the bytes it needs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

using Bytes = std::string;  // raw bytes

// zlib stream of data at the given level (9 gives the header 78 DA).
Bytes Compress(const Bytes& data, int level = 9);
// Little-endian int32.
Bytes Le32(int32_t v);

struct Entry {
  Bytes name;                           // raw stored-name bytes
  Bytes stream;                         // raw stream bytes as stored
  std::optional<int32_t> nameLen;       // override L (default: name.size())
  std::optional<int32_t> compLen;       // override C (default: stream.size())
};

struct Package {
  Bytes image = "MZ-test-image";        // program image in front
  std::vector<Entry> entries;
  Bytes folderText;                     // "default;base"
  std::optional<int32_t> count;         // override K
  std::optional<int32_t> blockLen;      // override B
  std::optional<int32_t> textLen;       // override N
  bool signature = true;                // write 95 24 9A 50 (else 4 zero bytes)

  // A file entry under base: name = base + "\\" + relative, stream compressed.
  Package& File(const Bytes& base, const Bytes& relative, const Bytes& content);
  Bytes Build() const;
  // Writes Build() to path; returns path.
  std::string WriteTo(const std::string& path) const;
};

}  // namespace testkit
