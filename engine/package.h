// The package format, read from the end of the file.
//
// A package is a copy of vondrel-sfx.exe with this appended (all integers
// 32-bit little-endian; lengths and the count signed; texts are ANSI bytes,
// code page 936 for Chinese names, with no NUL and no prefix of their own):
//
//   program image        any bytes, never read as package data
//   K                    entry count
//   K entries            each: C (stream bytes), L (name bytes), the stored
//                        name, then one complete zlib stream of C bytes
//   B                    entry-block length = 4 + all entry bytes, i.e. the
//                        distance from the first byte of K to this field
//   folder text          N bytes: default folder ";" packing base folder
//   N                    folder-text length
//   signature            0x509A2495, the bytes 95 24 9A 50
//
// From the end, S being the file size: N at S-8, the folder text at S-8-N, B at
// S-12-N, K at S-12-N-B, the first entry at S-8-N-B. N <= 0 means no folder
// text (N counts as 0). N + B + 12 is a signed 32-bit sum, so the package from
// K to the end is under 2 GiB; the image in front may be of any size.
//
// The folder text is split at its first ";"; neither folder ends in a
// backslash. Each stored name is the packing base folder, one backslash and the
// file's path below it. A NUL ends a folder text or stored name early. The
// count, not B, says how many entries are read. There are files only: folders
// come into being as the folders of files. The packer writes streams with the
// header 78 DA; an empty file is 78 DA 03 00 00 00 00 01.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/os.h"

namespace vondrel {

constexpr uint32_t kPackageSignature = 0x509A2495u;

// The longest folder text or stored name read: no path on any system is longer
// (Windows: 32767 UTF-16 units, at most two ANSI bytes each). Longer claims are
// refused before anything is allocated for them.
constexpr int32_t kMaxTextBytes = 128 * 1024;

// One entry as found by walking the entry headers.
struct TEntryInfo {
  int32_t index = 0;         // 1-based ordinal
  std::string name;          // stored name, cut at its first NUL
  int64_t dataOffset = 0;    // first byte of the zlib stream
  int32_t compressed = 0;    // C
};

// Little-endian int32 at pos; false when fewer than 4 bytes are there.
bool ReadInt32At(const os::InputFile& file, int64_t pos, int32_t& value);

// Walks the headers of count entries starting at firstEntry, within the entry
// block that ends at blockEnd. Reads names but no entry data. Throws
// EBadPackage for a negative name length, a stream length of 0 or less, an
// entry reaching past the entry block or the file, or a name longer than
// kMaxTextBytes.
std::vector<TEntryInfo> ScanEntries(const os::InputFile& file, int64_t firstEntry, int64_t blockEnd,
                                    int32_t count);

// Checks that name is baseDir, one backslash and a plain relative path whose
// parts are all safe to create on Windows and POSIX. On success stores the
// relative part and returns an empty string; otherwise returns why not.
std::string CheckStoredName(const std::string& name, const std::string& baseDir, std::string& relative);

// Inflates one entry without writing anything. Result of `vondrel test`.
struct TVerifyResult {
  bool ok = false;
  std::string problem;       // empty when ok
  uint64_t size = 0;         // bytes inflated
};
TVerifyResult VerifyEntry(const os::InputFile& file, const TEntryInfo& entry);

}  // namespace vondrel
