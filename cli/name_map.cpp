#include "cli/name_map.h"

#include <vector>

#include "cli/text.h"
#include "os/codec.h"
#include "os/native_text.h"
#include "os/os.h"

namespace cli {

bool WindowsPaths() { return os::kPathSep == '\\'; }

namespace {
// A part must stay one plain name after decoding, whatever the code page.
std::string CheckPart(const std::string& part) {
  if (part.empty()) return "an empty name";
  if (part == "." || part == "..") return "a '" + part + "' part";
  for (unsigned char c : part)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return "a separator or control character";
  return std::string();
}
}  // namespace

bool MapRelative(const std::string& relative, const TNameMapping& mapping, std::string& out, std::string& why) {
  out.clear();
  std::vector<std::string> parts;
  if (mapping.raw) {
    size_t start = 0;
    for (size_t i = 0; i <= relative.size(); ++i) {
      if (i < relative.size() && !(relative[i] == '\\' && !os::IsTrailByte(relative, i))) continue;
      parts.push_back(relative.substr(start, i - start));
      start = i + 1;
    }
  } else {
    std::string utf8;
    if (!os::DecodeToUtf8(relative, mapping.codePage, utf8)) {
      why = "not valid text in code page " + std::to_string(mapping.codePage) + " (try --codepage raw)";
      return false;
    }
    size_t start = 0;
    for (size_t i = 0; i <= utf8.size(); ++i) {
      if (i < utf8.size() && utf8[i] != '\\') continue;
      const std::string part = utf8.substr(start, i - start);
      // Checked as text: in this system's bytes a 0x5C may be part of a character.
      const std::string problem = CheckPart(part);
      if (!problem.empty()) {
        why = "holds " + problem;
        return false;
      }
      std::string native;
      if (!os::Utf8ToNative(part, native)) {
        why = "\"" + part + "\" cannot be written in this system's code page";
        return false;
      }
      parts.push_back(native);
      start = i + 1;
    }
  }
  for (const auto& p : parts) {
    if (p.empty() || p == "." || p == "..") {
      why = "holds an empty, '.' or '..' part";
      return false;
    }
    if (!out.empty()) out += os::kPathSep;
    out += p;
  }
  return true;
}

std::string MappedToUtf8(const std::string& path, const TNameMapping& mapping) {
  if (mapping.raw && !WindowsPaths()) return DisplayStored(path, mapping.codePage);
  return DisplayNative(path);
}

TCodePageScope::TCodePageScope(unsigned codePage) : previous_(os::CodePage()), set_(!WindowsPaths()) {
  if (set_) os::SetCodePage(codePage);
}

TCodePageScope::~TCodePageScope() {
  if (set_) os::SetCodePage(previous_);
}

}  // namespace cli
