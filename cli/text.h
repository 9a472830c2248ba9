// Showing bytes to people: names in a package's code page or in this system's
// encoding as UTF-8 (undecodable bytes shown as \xNN), JSON strings, sizes.
#pragma once
#include <cstdint>
#include <string>

namespace cli {

// Bytes of codePage as UTF-8; bytes that do not decode become \xNN, or
// U+FFFD with forJson.
std::string DisplayStored(const std::string& bytes, unsigned codePage, bool forJson = false);
// This system's path bytes as UTF-8, the same way.
std::string DisplayNative(const std::string& native);

std::string Hex(const std::string& bytes);
// A quoted JSON string; utf8 must be valid UTF-8.
std::string JsonString(const std::string& utf8);
// "512 B", "1.5 KiB", "12.0 MiB"...
std::string FormatSize(uint64_t bytes);
// Terminal columns taken by utf8 (East Asian wide characters count two).
size_t DisplayWidth(const std::string& utf8);
// utf8 cut from the left to at most cols columns, with "..." in front when cut.
std::string FitLeft(const std::string& utf8, size_t cols);
// ASCII letters lowered; the rest kept.
std::string AsciiLower(std::string s);

}  // namespace cli
