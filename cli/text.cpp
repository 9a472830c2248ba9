#include "cli/text.h"

#include <cstdio>
#include <functional>

#include "os/codec.h"
#include "os/native_text.h"

namespace cli {

namespace {

using Decoder = std::function<bool(const std::string&, std::string&)>;

std::string Escape(unsigned char b, bool forJson) {
  if (forJson) return "\xEF\xBF\xBD";  // U+FFFD
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
}

// Whole text first; on failure character by character, trying 1 to 4 bytes.
std::string Lossy(const std::string& bytes, const Decoder& decode, bool forJson) {
  std::string out;
  if (decode(bytes, out)) return out;
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    bool done = false;
    for (size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n) {
      std::string piece;
      if (decode(bytes.substr(i, n), piece)) {
        out += piece;
        i += n;
        done = true;
        break;
      }
    }
    if (!done) out += Escape(static_cast<unsigned char>(bytes[i++]), forJson);
  }
  return out;
}

// Code point at s[i] and its length; a broken sequence counts as one byte.
unsigned NextCodePoint(const std::string& s, size_t i, size_t& len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + len > s.size()) {
    len = 1;
    return c;
  }
  if (len == 1) return c;
  unsigned cp = c & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool IsWide(unsigned cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::string DisplayStored(const std::string& bytes, unsigned codePage, bool forJson) {
  return Lossy(bytes, [codePage](const std::string& in, std::string& out) {
    return os::DecodeToUtf8(in, codePage, out);
  }, forJson);
}

std::string DisplayNative(const std::string& native) {
  return Lossy(native, [](const std::string& in, std::string& out) { return os::NativeToUtf8(in, out); },
               false);
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string FormatSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double v = static_cast<double>(bytes) / 1024.0;
  int u = 0;
  while (v >= 1024.0 && u < 3) {
    v /= 1024.0;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
  return buf;
}

size_t DisplayWidth(const std::string& utf8) {
  size_t cols = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    const unsigned cp = NextCodePoint(utf8, i, len);
    cols += IsWide(cp) ? 2 : 1;
    i += len;
  }
  return cols;
}

std::string FitLeft(const std::string& utf8, size_t cols) {
  if (DisplayWidth(utf8) <= cols) return utf8;
  if (cols <= 3) return std::string(cols, '.');
  // Keep the end of the text: for a path, the file name matters most.
  size_t start = 0, width = DisplayWidth(utf8);
  while (start < utf8.size() && width + 3 > cols) {
    size_t len;
    const unsigned cp = NextCodePoint(utf8, start, len);
    width -= IsWide(cp) ? 2 : 1;
    start += len;
  }
  return "..." + utf8.substr(start);
}

std::string AsciiLower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace cli
