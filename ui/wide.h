// Text conversion for the wide Win32 API. The window's fixed texts are code
// page 936 bytes and read correctly whatever the system's code page; file and
// folder names are bytes of the ANSI code page in force.
#pragma once
#include <string>
#include "util/wide_string.h"

namespace vondrel::ui {

constexpr unsigned kGbkCodePage = 936;

vondrel::WString Widen(const std::string& bytes, unsigned codePage);
vondrel::WString FromGbk(const std::string& text);    // fixed texts
vondrel::WString FromAnsi(const std::string& name);   // names, paths, error texts

// Wide text to ANSI bytes. False when a character has no encoding in the ANSI
// code page (out then holds the system's replacement characters).
bool ToAnsi(const vondrel::WString& text, std::string& out);

}  // namespace vondrel::ui
