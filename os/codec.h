// Conversion between a code page's bytes and UTF-8 (names shown to users of the
// command-line tool, names written by the packer). POSIX uses iconv, Win32 the
// system's converter.
#pragma once
#include <string>

namespace os {

// Decodes bytes of codePage to UTF-8. Returns false when the bytes are not valid
// in that code page (out is then unspecified).
bool DecodeToUtf8(const std::string& bytes, unsigned codePage, std::string& out);
// Encodes UTF-8 text in codePage. Returns false when a character has no
// encoding there (never a silent '?').
bool EncodeFromUtf8(const std::string& utf8, unsigned codePage, std::string& out);

}  // namespace os
