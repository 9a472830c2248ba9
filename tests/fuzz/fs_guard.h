// Where the engine may create, replace or remove files (POSIX builds linked
// with the guard; see fs_guard_posix.cpp). Empty: anywhere.
#pragma once
#include <string>

namespace fuzzkit {

void GuardWritesTo(const std::string& folder);

}  // namespace fuzzkit
