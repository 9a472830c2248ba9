// Which stored names may be written below the chosen folder.
#include <gtest/gtest.h>

#include "engine/package.h"

using namespace vondrel;

TEST(StoredNames, PlainRelativePathsBelowTheBaseAreAccepted) {
  struct Case { std::string name, rel; } cases[] = {
      {"C:\\pkg\\a.txt", "a.txt"},
      {"C:\\pkg\\sub\\deeper\\b", "sub\\deeper\\b"},
      {"C:\\pkg\\\xD6\xD0\xCE\xC4.txt", "\xD6\xD0\xCE\xC4.txt"},
      {"C:\\pkg\\\x95\x5C\\x", "\x95\x5C\\x"},      // 0x5C as a second byte is no separator
      {"C:\\pkg\\console.txt", "console.txt"},   // only exact device names are refused
      {"C:\\pkg\\.hidden", ".hidden"},
      {"C:\\pkg\\COM0", "COM0"},
  };
  for (const auto& c : cases) {
    std::string rel;
    EXPECT_EQ(CheckStoredName(c.name, "C:\\pkg", rel), "") << c.name;
    EXPECT_EQ(rel, c.rel);
  }
}

TEST(StoredNames, EscapesAndNamesWindowsWouldAlterAreRefused) {
  const char* bad[] = {
      "D:\\other\\a.txt",            // not under the base folder
      "C:\\pkgx\\a.txt",             // base folder is only a prefix
      "C:\\pkg",                     // the base folder itself
      "C:\\pk",                      // a prefix of the base folder
      "C:\\pkg\\",                   // empty relative part
      "C:\\pkg\\..\\evil.txt",
      "C:\\pkg\\a\\..\\..\\evil",
      "C:\\pkg\\.\\a",
      "C:\\pkg\\C:x",
      "C:\\pkg\\a:b",
      "C:\\pkg\\f::$DATA",
      "C:\\pkg\\\\\\server\\share\\x",
      "C:\\pkg\\\\\\?\\C:\\x",
      "C:\\pkg\\\\\\.\\x",
      "C:\\pkg\\CON",
      "C:\\pkg\\nul.txt",
      "C:\\pkg\\sub\\Com1.log",
      "C:\\pkg\\lpt9",
      "C:\\pkg\\aux.tar.gz",
      "C:\\pkg\\x.",
      "C:\\pkg\\x ",
      "C:\\pkg\\dir.\\x",
      "C:\\pkg\\a\\\\b",             // a second backslash
      "C:\\pkg\\a\x01" "b",          // a control byte
      "C:\\pkg\\a/b",
      "C:\\pkg\\../x",
  };
  for (const char* name : bad) {
    std::string rel;
    EXPECT_NE(CheckStoredName(name, "C:\\pkg", rel), "") << name;
  }
}

TEST(StoredNames, EmptyBaseFolderStillNeedsTheLeadingBackslash) {
  std::string rel;
  EXPECT_EQ(CheckStoredName("\\a\\b", "", rel), "");
  EXPECT_EQ(rel, "a\\b");
  EXPECT_NE(CheckStoredName("a\\b", "", rel), "");
  EXPECT_NE(CheckStoredName("C:\\a", "", rel), "");
}

TEST(StoredNames, BaseEndingInALeadByteDoesNotBorrowTheSeparator) {
  std::string rel;
  // "\x95\x5C" is one character: the name has no separator after the base.
  EXPECT_NE(CheckStoredName("C:\\\x95\x5C" "a", "C:\\\x95", rel), "");
}
