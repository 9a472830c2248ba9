// Double-byte awareness shared by both sides of the door.
#include "os/os.h"
#include "os/os_shared.h"

namespace os {

bool IsTrailByte(const std::string& s, size_t i) {
  size_t run = 0;
  while (run < i && IsLeadByte(static_cast<unsigned char>(s[i - run - 1]))) ++run;
  return run % 2 == 1;
}

bool IsPathSeparator(const std::string& s, size_t i) {
  const char c = s[i];
#ifdef _WIN32
  return (c == '\\' || c == ':') && !IsTrailByte(s, i);
#else
  // No double-byte code page has '/' as a second byte, so it always separates.
  return c == '/' || (c == '\\' && !IsTrailByte(s, i));
#endif
}

std::string FolderWithSep(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsPathSeparator(path, i)) return path.substr(0, i + 1);
  return std::string();
}

}  // namespace os
