// The one door to the operating system. Everything outside os/ and ui/ reaches
// files, folders, code pages and message boxes through these declarations; the
// Win32 side (os_win32.cpp) and the POSIX side (os_posix.cpp) implement them.
//
// Paths are byte strings in the ANSI code page with backslash separators, as
// stored in packages. The Win32 side converts them with the code page in force
// and uses the wide API (with the \\?\ prefix for long paths); the POSIX side
// maps separator backslashes to '/' and passes the bytes on unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace os {

// ---- Code page -----------------------------------------------------------
// Lead-byte test of the ANSI code page. On Windows the code page in force; on
// POSIX code page 936. SetCodePage(cp) overrides it (tests choose 1252 for a
// single-byte code page); SetCodePage(0) returns to the default.
void SetCodePage(unsigned codePage);
unsigned CodePage();
bool IsLeadByte(unsigned char b);

// Whether byte i of s is the second byte of a double-byte character: the run
// of consecutive lead bytes directly in front of it has odd length.
bool IsTrailByte(const std::string& s, size_t i);

// Whether byte i of s separates path parts: a '\' or ':' that is no trail
// byte; on POSIX '/' too (it is never a trail byte), and ':' is no separator
// there since POSIX has no drives.
bool IsPathSeparator(const std::string& s, size_t i);

// The separator this side puts between a folder and a name.
extern const char kPathSep;

// ---- Process and folders -------------------------------------------------
std::string OwnPath();        // full path of the running program's file
std::string TempPath();       // temporary folder with its trailing separator

constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kReadOnlyAttribute = 0x01;
uint32_t FileAttributes(const std::string& path);  // kInvalidAttributes on failure
bool CreateDir(const std::string& path);           // one folder, no parents
bool FileExists(const std::string& path);          // an existing file; a folder is no file
bool RemoveFile(const std::string& path);

// ---- Files ---------------------------------------------------------------
// A file opened read-only, sharing reading and writing with others; 64-bit positions.
class InputFile {
 public:
  // Throws vondrel::EOpenError naming the path when it cannot be opened.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int64_t Size() const;  // current size, asked anew each time
  // Reads up to n bytes at pos; fewer (or 0) only at the end of the file or
  // when pos lies outside it. Throws vondrel::EReadError when the system fails.
  size_t ReadAt(int64_t pos, void* buf, size_t n) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  intptr_t handle_;
};

// A new file written beside its target and moved over it only when complete,
// so a failed run never damages a file the user already had. The temporary
// file is removed on every way out unless Commit() succeeded.
class OutputFile {
 public:
  // Creates the temporary file in target's folder. Throws
  // vondrel::ECreateError naming target when it cannot be created.
  explicit OutputFile(const std::string& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all n bytes or throws vondrel::EWriteError (a full disk).
  void Write(const void* data, size_t n);
  // Closes the file and moves it over the target. A read-only target, a target
  // that is a folder or one locked by another process throws
  // vondrel::ECreateError naming the target; the temporary file is removed.
  void Commit();
  // Drops the temporary file; the target stays as it was.
  void Discard();
  const std::string& TempName() const { return temp_; }

 private:
  void CloseHandle();
  std::string target_;
  std::string temp_;
  intptr_t handle_;
  bool done_ = false;
};

// ---- Message boxes -------------------------------------------------------
// Flags and answers with the values of the Windows message box.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbYesNo = 0x04;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr unsigned kMbIconInformation = 0x40;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The modal boxes of an extraction run. The window shows real boxes, tests
// answer from a script, the command-line tool prints or asks on the terminal.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // text and caption are code page 936 bytes; returns the button chosen.
  virtual int Show(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

}  // namespace os
