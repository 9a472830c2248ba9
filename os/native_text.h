// The text of this system's paths and command line, to and from UTF-8: UTF-8
// itself on POSIX, the ANSI code page on Windows. The command-line tool shows
// everything as UTF-8 and turns names into package code pages through UTF-8.
#pragma once
#include <string>

namespace os {

// False when the bytes are no valid text of this system (out is then a copy
// of native).
bool NativeToUtf8(const std::string& native, std::string& utf8);
// False when a character has no encoding here (never a silent '?').
bool Utf8ToNative(const std::string& utf8, std::string& native);

}  // namespace os
