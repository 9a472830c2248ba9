// Finding the vondrel-sfx.exe that a package is appended to.
#pragma once
#include <string>
#include <vector>

namespace cli {

// The places looked at, in order: next to this program, ../ui/ next to it,
// then build/win/ui/ below the current folder.
std::vector<std::string> StubCandidates();

// The stub to use: explicit when given (it must exist), else the first
// candidate that exists. EFailure when there is none.
std::string FindStub(const std::string& explicitStub);

}  // namespace cli
