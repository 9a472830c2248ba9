// TExtractor: holds a package open and extracts it. See engine/package.h for
// the layout it reads.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/package.h"
#include "os/os.h"

namespace vondrel {

// Raised once per entry, after the entry is inflated: the file-name part of
// its stored name and its 1-based ordinal.
using TExtractProgressEvent = std::function<void(const std::string& FileName, int32_t Index)>;

// What happened to one entry; for callers that report more than the window.
struct TEntryOutcome {
  int32_t index = 0;
  std::string target;       // the path written (or kept)
  uint64_t size = 0;        // inflated bytes
  int32_t compressed = 0;
  bool written = false;     // false: an existing file was kept
};
using TEntryDoneEvent = std::function<void(const TEntryOutcome&)>;

// Turns the checked relative part of a stored name (ANSI bytes, backslash
// separators) into the path below FDestDir on this system.
using TNameMapper = std::function<std::string(const std::string& relative)>;

class TExtractor {
 public:
  // The running program's own file.
  explicit TExtractor(os::MessageBoxes* boxes = nullptr);
  // Any file: tests and the command-line tool.
  explicit TExtractor(const std::string& path, os::MessageBoxes* boxes = nullptr);
  virtual ~TExtractor();
  TExtractor(const TExtractor&) = delete;
  TExtractor& operator=(const TExtractor&) = delete;

  // Shows the not-a-package message, or runs ExtractAll and shows "解包完成!".
  // Errors pass through without a message.
  void Execute();
  // Checks every entry header and name first (nothing is written for a damaged
  // or unsafe package), then extracts the entries in order. Returns true when
  // the loop has ended; errors are raised.
  bool ExtractAll();
  // True when the last four bytes are the package signature.
  bool IsPackage() const;
  // The entries as the run would read them, checked for structure (not for
  // names): list and test use this.
  std::vector<TEntryInfo> Entries() const;

  TExtractProgressEvent FOnProgress;
  std::unique_ptr<os::InputFile> FStream;
  int32_t FTextLen = 0;
  int32_t FCount = 0;  // never negative, see LoadTail
  std::string FDestDir;
  std::string FBaseDir;
  bool FOverwrite = false;
  bool FStop = false;

  // Beyond the window's needs.
  os::MessageBoxes* FBoxes;     // where the run's boxes go; required by Execute and questions
  TNameMapper FMapName;         // default: backslashes become this system's separator
  TEntryDoneEvent FOnEntryDone; // optional, after each entry is written or kept

 private:
  void LoadTail();
  std::string ReadFolderText();
  int32_t ReadEntryCount();
  void ExtractEntry(const TEntryInfo& entry, const std::string& relative, struct TPrefetched& item);
  uint64_t StreamEntry(const TEntryInfo& entry, os::OutputFile& out, bool& complete);
  std::string lastFolder_;  // the folder of the entry before, made or found
};

}  // namespace vondrel
