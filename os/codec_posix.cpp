// Code page <-> UTF-8 with iconv. Conversions are strict: an invalid byte, a
// character without an encoding, or an approximated character fails.
#include <errno.h>
#include <iconv.h>

#include <string>

#include "os/codec.h"

namespace os {

namespace {

// iconv's name for a Windows code page.
std::string CharsetName(unsigned codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 65001: return "UTF-8";
    default: return "CP" + std::to_string(codePage);
  }
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  bool Run(const std::string& in, std::string& out) {
    out.clear();
    std::string buf(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    for (;;) {
      char* dst = &buf[used];
      size_t dstLeft = buf.size() - used;
      // A null source flushes any shift state once the input is used up.
      const size_t r = srcLeft ? iconv(cd_, &src, &srcLeft, &dst, &dstLeft)
                               : iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
      used = buf.size() - dstLeft;
      if (r == static_cast<size_t>(-1)) {
        if (errno != E2BIG) return false;  // EILSEQ, EINVAL: invalid or cut-off input
        buf.resize(buf.size() * 2);
        continue;
      }
      // glibc counts characters it could only approximate: not an exact encoding.
      if (r != 0) return false;
      if (srcLeft == 0 && src != nullptr) {
        src = nullptr;  // one more call to flush
        continue;
      }
      break;
    }
    buf.resize(used);
    out.swap(buf);
    return true;
  }

 private:
  iconv_t cd_;
};

bool Convert(const std::string& to, const std::string& from, const std::string& in, std::string& out) {
  if (in.empty()) {
    out.clear();
    Converter probe(to, from);
    return probe.ok();
  }
  Converter c(to, from);
  if (!c.ok() && from == "CP936") return Convert(to, "GBK", in, out);
  if (!c.ok() && to == "CP936") return Convert("GBK", from, in, out);
  return c.ok() && c.Run(in, out);
}

}  // namespace

bool DecodeToUtf8(const std::string& bytes, unsigned codePage, std::string& out) {
  return Convert("UTF-8", CharsetName(codePage), bytes, out);
}

bool EncodeFromUtf8(const std::string& utf8, unsigned codePage, std::string& out) {
  return Convert(CharsetName(codePage), "UTF-8", utf8, out);
}

}  // namespace os
