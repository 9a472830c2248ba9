#include <gtest/gtest.h>

#include "os/os.h"
#include "support/test_support.h"
#include "util/folders.h"

using namespace vondrel;
using testkit::TempDir;

namespace {
// Restores the default code page when a test has chosen another.
struct CodePageScope {
  explicit CodePageScope(unsigned cp) { os::SetCodePage(cp); }
  ~CodePageScope() { os::SetCodePage(0); }
};
}  // namespace

TEST(Folders, DirExists) {
  TempDir t;
  testkit::WriteFile(t / "file", "x");
  EXPECT_FALSE(DirExists(""));
  EXPECT_FALSE(DirExists(t / "missing"));
  EXPECT_FALSE(DirExists(t / "file"));
  EXPECT_TRUE(DirExists(t.Path()));
}

TEST(Folders, TempDirEndsInSeparator) {
  const std::string t = GetTempDir();
  ASSERT_FALSE(t.empty());
  EXPECT_TRUE(t.back() == '\\' || t.back() == '/');
  EXPECT_TRUE(DirExists(t));
}

TEST(Folders, ForceDirsCreatesEveryMissingLevel) {
  TempDir t;
  ForceDirs(t.Path() + "\\A\\B\\C\\");
  EXPECT_TRUE(DirExists(t / "A/B/C"));
  ForceDirs(t.Path() + "\\A\\B\\C");  // existing: nothing changes
  EXPECT_EQ(testkit::ListTree(t.Path()), (std::vector<std::string>{"A/", "A/B/", "A/B/C/"}));
}

TEST(Folders, ForceDirsDoesNothingForShortOrSelfParentTexts) {
  TempDir t;
  ForceDirs("");
  ForceDirs("C:");
  // Two trailing separators: one goes, the rest is its own parent.
  ForceDirs(t.Path() + "\\A\\\\");
  EXPECT_FALSE(DirExists(t / "A"));
}

TEST(Folders, ForceDirsStopsQuietlyAtAFile) {
  TempDir t;
  testkit::WriteFile(t / "F", "file in the way");
  ForceDirs(t.Path() + "\\F\\G\\H");
  EXPECT_EQ(testkit::ListTree(t.Path()), std::vector<std::string>{"F"});
}

TEST(Folders, ForceDirsKeepsADoubleByteNameWhole) {
  TempDir t;
  CodePageScope cp(936);
  // 0x95 0x5C is one character in code page 936: its 0x5C is no separator.
  const std::string name = "X\x95\x5C";
  ForceDirs(t.Path() + "\\" + name);
  EXPECT_TRUE(DirExists(t.Path() + "\\" + name));
  EXPECT_FALSE(DirExists(t.Path() + "\\X\x95"));
  // With a trailing separator after it, that separator alone goes.
  ForceDirs(t.Path() + "\\Y\x95\x5C\\");
  EXPECT_TRUE(DirExists(t.Path() + "\\Y\x95\x5C"));
}

TEST(Folders, ForceDirsSplitsTheSameBytesOnASingleByteCodePage) {
  TempDir t;
  CodePageScope cp(1252);
  // Here 0x5C is a separator: the trailing one is removed and X\x95 is made.
  ForceDirs(t.Path() + "\\X\x95\x5C");
#ifdef _WIN32
  // Windows names still go through the system's code page 936, where a lone
  // 0x95 is no character: only the decision can be seen, no folder X\x95\x5C.
  EXPECT_FALSE(DirExists(t.Path() + "\\X\x95\x5C"));
#else
  EXPECT_EQ(testkit::ListTree(t.Path()), std::vector<std::string>{"X\x95/"});
#endif
}

TEST(Folders, PathParts) {
  struct Case { std::string path, folder, name; } cases[] = {
      {"C:\\A\\b.txt", "C:\\A", "b.txt"}, {"C:\\b.txt", "C:\\", "b.txt"}, {"C:x", "C:", "x"},
      {"b.txt", "", "b.txt"},            {"A\\\\b", "A\\\\", "b"},       {"A\\\x95\x5C", "A", "\x95\x5C"},
  };
#ifdef _WIN32
  for (const auto& c : cases) {
#else
  for (const auto& c : cases) {
    if (c.path.find(':') != std::string::npos) continue;  // no drives on POSIX
#endif
    CodePageScope cp(936);
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
}
