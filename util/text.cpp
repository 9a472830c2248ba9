#include "util/text.h"

namespace vondrel {

std::string RightChars(const std::string& text, int32_t count) {
  const int64_t len = static_cast<int64_t>(text.size());
  if (count <= 0 || len == 0) return std::string();
  int64_t start = len - count + 1;
  if (start < 1) start = 1;
  return text.substr(static_cast<size_t>(start - 1));
}

int32_t PosFrom(int32_t start, const std::string& text, const std::string& sub) {
  if (start < 1) start = 1;
  if (sub.empty() || static_cast<size_t>(start) > text.size()) return 0;
  const size_t p = text.find(sub, static_cast<size_t>(start - 1));
  return p == std::string::npos ? 0 : static_cast<int32_t>(p + 1);
}

std::string ReplaceAt(std::string text, const std::string& newText, int32_t pos, int32_t len) {
  const int64_t size = static_cast<int64_t>(text.size());
  if (size > 0 && pos >= 1 && pos <= size && len > 0) text.erase(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
  if (!newText.empty()) {
    int64_t at = pos < 1 ? 0 : static_cast<int64_t>(pos) - 1;
    if (at > static_cast<int64_t>(text.size())) at = static_cast<int64_t>(text.size());
    text.insert(static_cast<size_t>(at), newText);
  }
  return text;
}

std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText) {
  std::string work = text;
  int32_t p = oldText.empty() ? 0 : PosFrom(1, work, oldText);
  while (p > 0) {
    work = ReplaceAt(work, newText, p, static_cast<int32_t>(oldText.size()));
    p = PosFrom(p + static_cast<int32_t>(newText.size()), work, oldText);
  }
  return work;
}

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

}  // namespace vondrel
