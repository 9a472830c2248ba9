// What `vondrel pack` will write: the folder text and every file below the
// folder with its stored name, in a stable sorted order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct TPackOptions {
  std::string folder;              // this system's bytes
  std::string output;
  std::string stub;                // empty: the vondrel-sfx.exe built alongside
  bool haveDefaultDir = false, haveBaseDir = false;
  std::string defaultDir, baseDir; // as typed (this system's bytes)
  unsigned codePage = 936;
  // Below: fixed for users, lowered by tests.
  int64_t sizeLimit = 0x7FFFFFFF;  // N + B + 12 of the format
  unsigned workers = 0;            // 0: one per core
  uint64_t memoryBudget = 64u << 20;
};

struct TPackFile {
  std::string source;   // path to read
  std::string display;  // path below the folder, UTF-8, '/' between parts
  std::string stored;   // stored name in the code page
  uint64_t size = 0;    // as listed
};

struct TPackPlan {
  std::string defaultDir, baseDir;  // code page bytes, no trailing backslash
  std::string folderText;           // defaultDir ";" baseDir
  std::vector<TPackFile> files;
  std::vector<std::string> warnings;  // UTF-8 lines
  std::vector<std::string> problems;  // UTF-8 lines; any of them refuses the pack
};

// Checks a folder text given on the command line and encodes it; EUsage when
// it is no absolute Windows folder, holds a ';' where none may be, or cannot
// be encoded. Trailing backslashes are dropped and '/' becomes '\'.
std::string EncodeFolderText(const std::string& typed, unsigned codePage, bool isDefault, const char* option);

// Walks the folder and names every file. EFailure when the folder cannot be read.
TPackPlan PlanPack(const TPackOptions& options);

// Why a file-name part cannot go into a package meant for Windows, or "".
std::string WindowsNameProblem(const std::string& utf8Part);

}  // namespace cli
