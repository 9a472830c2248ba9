// Byte-string helpers. Strings are ANSI bytes; positions are 1-based and
// counts are in bytes. Nothing here knows double-byte characters.
#pragma once
#include <cstdint>
#include <string>

namespace vondrel {

// The last count bytes of text; the whole text when count exceeds its length,
// empty when count <= 0.
std::string RightChars(const std::string& text, int32_t count);

// Position of the leftmost sub at or after start (>= 1), or 0.
int32_t PosFrom(int32_t start, const std::string& text, const std::string& sub);

// text with len bytes at pos removed and newText put in their place.
std::string ReplaceAt(std::string text, const std::string& newText, int32_t pos, int32_t len);

// Every occurrence of oldText replaced by newText, left to right, never
// searching inside inserted text.
std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText);

// Leading and trailing bytes <= 0x20 removed.
std::string Trim(const std::string& text);

}  // namespace vondrel
