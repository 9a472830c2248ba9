// Which stored names may be written: only plain relative paths below the
// packing base folder, so a package can never write outside the chosen folder
// or onto a device, a stream or a name Windows would silently alter.
#include <cctype>

#include "engine/package.h"
#include "os/codec.h"

namespace vondrel {

namespace {
// Windows takes a name for a device when its stem (up to the first dot, less
// trailing spaces) is one, in any folder: "nul .txt" is NUL.
bool IsDeviceName(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (auto& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$")
    return true;
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  const std::string number = stem.substr(3);
  if (number.size() == 1 && number[0] >= '1' && number[0] <= '9') return true;
  // COM1 to COM3 and LPT1 to LPT3 also answer to superscript digits, which
  // some code pages have (1252: B9 B2 B3).
  std::string utf8;
  return os::DecodeToUtf8(number, os::CodePage(), utf8) &&
         (utf8 == "\xC2\xB9" || utf8 == "\xC2\xB2" || utf8 == "\xC2\xB3");
}

std::string CheckPart(const std::string& part) {
  if (part.empty()) return "an empty folder or file name";
  if (part == "." || part == "..") return "a '" + part + "' part";
  for (unsigned char c : part) {
    if (c < 0x20) return "a control character";
    if (c == ':') return "a ':'";
    if (c == '/') return "a '/'";
  }
  const char last = part.back();
  if (last == '.' || last == ' ') return "a name ending in a dot or a space";
  if (IsDeviceName(part)) return "a device name";
  return std::string();
}
}  // namespace

std::string CheckStoredName(const std::string& name, const std::string& baseDir, std::string& relative) {
  const size_t b = baseDir.size();
  if (name.size() <= b || name.compare(0, b, baseDir) != 0 || name[b] != '\\' ||
      os::IsTrailByte(name, b))
    return "not inside the packing folder " + baseDir;
  relative = name.substr(b + 1);
  // Split at separator backslashes only: 0x5C may be the second byte of a character.
  size_t start = 0;
  for (size_t i = 0; i <= relative.size(); ++i) {
    if (i < relative.size() && !(relative[i] == '\\' && !os::IsTrailByte(relative, i))) continue;
    const std::string why = CheckPart(relative.substr(start, i - start));
    if (!why.empty()) return "holds " + why;
    start = i + 1;
  }
  return std::string();
}

}  // namespace vondrel
