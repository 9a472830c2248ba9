// Which stored names may be written: only plain relative paths below the
// packing base folder, so a package can never write outside the chosen folder
// or onto a device, a stream or a name Windows would silently alter.
#include <cctype>

#include "engine/package.h"

namespace vondrel {

namespace {
bool IsDeviceName(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  for (auto& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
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
