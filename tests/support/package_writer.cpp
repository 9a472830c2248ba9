#include "support/package_writer.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace testkit {

Bytes Compress(const Bytes& data, int level) {
  uLongf cap = compressBound(static_cast<uLong>(data.size()));
  Bytes out(cap, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &cap, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(cap);
  return out;
}

Bytes Le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  Bytes b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

Package& Package::File(const Bytes& base, const Bytes& relative, const Bytes& content) {
  entries.push_back(Entry{base + "\\" + relative, Compress(content), {}, {}});
  return *this;
}

Bytes Package::Build() const {
  Bytes block;
  for (const Entry& e : entries) {
    block += Le32(e.compLen.value_or(static_cast<int32_t>(e.stream.size())));
    block += Le32(e.nameLen.value_or(static_cast<int32_t>(e.name.size())));
    block += e.name;
    block += e.stream;
  }
  Bytes out = image;
  out += Le32(count.value_or(static_cast<int32_t>(entries.size())));
  out += block;
  out += Le32(blockLen.value_or(static_cast<int32_t>(4 + block.size())));
  out += folderText;
  out += Le32(textLen.value_or(static_cast<int32_t>(folderText.size())));
  out += signature ? Bytes("\x95\x24\x9A\x50", 4) : Bytes(4, '\0');
  return out;
}

std::string Package::WriteTo(const std::string& path) const {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  const Bytes b = Build();
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace testkit
