// One hostile input, end to end: the bytes are written as a whole package
// file, opened with TExtractor and extracted into a fresh folder, with every
// overwrite question answered at random (seeded by the input, so a run can be
// replayed), as are the overwrite option, the code page and a stop request.
// Shared by the fuzz target and the replay test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzkit {

// sandbox is an existing folder owned by the caller; it is emptied and then
// holds the package "pkg.exe" and the destination "out" (which starts with one
// file of the user's, "a.txt"). Returns an empty string when every rule held,
// otherwise which rule broke:
// - nothing but pkg.exe and out exists in the sandbox afterwards;
// - a package with a damaged header or an unsafe name is refused and changes
//   nothing in "out", not even a folder;
// - each entry changes at most its own target, and only when it was written;
// - a failed run leaves no file behind that its last entry did not commit
//   (no temporary file, no damaged file of the user's);
// - only the engine's own errors escape.
std::string ExtractInSandbox(const std::string& sandbox, const uint8_t* data, size_t size);

// The folder "out" of a sandbox: where writes are allowed.
std::string OutFolder(const std::string& sandbox);

}  // namespace fuzzkit
