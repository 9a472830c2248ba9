#include <gtest/gtest.h>

#include "cli/errors.h"
#include "cli/name_map.h"
#include "cli/pack_plan.h"
#include "cli_test_util.h"
#include "os/os.h"

namespace {

TEST(WindowsNameProblem, RefusesWhatWindowsCannotCreate) {
  for (const char* ok : {"a.txt", "说明.txt", ".hidden", "conx.d", "console", "com0", "lpt10", "a b"})
    EXPECT_EQ(cli::WindowsNameProblem(ok), "") << ok;
  for (const char* bad : {"", "a\\b", "a:b", "a*", "q?", "<x>", "a\"b", "p|q", "dot.", "space ", "CON", "nul.txt",
                          "Com3.log", "LPT1", "aux ", "tab\t"})
    EXPECT_NE(cli::WindowsNameProblem(bad), "") << bad;
}

struct MapCase {
  std::string relative;
  bool raw;
  bool ok;
  std::string expected;  // '/' stands for this system's separator
};

TEST(MapRelative, DecodesAndSplitsStoredNames) {
  const std::vector<MapCase> cases = {
      {"a\\b.txt", false, true, "a/b.txt"},
      {"\xD7\xD3\xC4\xBF\xC2\xBC\\\xCB\xB5\xC3\xF7.txt", false, true, "子目录/说明.txt"},
      {"\x95\x5C.txt", false, true, "昞.txt"},   // 0x5C inside a character is no separator
      {"\xFF\xFF.txt", false, false, ""},        // no GBK text
      {"a\\b", true, true, "a/b"},
  };
  for (const auto& c : cases) {
    // Expected names as this system writes them.
    std::string expected;
    for (char ch : c.expected) expected += ch == '/' ? os::kPathSep : ch;
    // Decoded names come out in this system's own encoding.
    std::string native = expected;
    if (!c.raw && !clitest::Native(expected, native)) continue;
    cli::TNameMapping m;
    m.raw = c.raw;
    std::string out, why;
    EXPECT_EQ(cli::MapRelative(c.relative, m, out, why), c.ok) << c.expected << why;
    if (c.ok) {
      EXPECT_EQ(out, native);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
}

struct FolderCase {
  std::string typed;
  bool isDefault;
  bool ok;
  std::string bytes;
};

TEST(EncodeFolderText, KeepsAbsoluteWindowsFoldersWithoutTrailingBackslash) {
  const std::vector<FolderCase> cases = {
      {"C:\\Data", true, true, "C:\\Data"},
      {"C:\\Data\\\\", true, true, "C:\\Data"},
      {"C:/Data/", false, true, "C:\\Data"},
      {"D:\\", true, true, "D:"},
      {"\\\\server\\share\\", false, true, "\\\\server\\share"},
      {"C:\\软件", true, true, "C:\\\xC8\xED\xBC\xFE"},
      {"C:\\a;b", false, true, "C:\\a;b"},   // the base folder may hold a ';'
      {"C:\\a;b", true, false, ""},          // the default folder may not
      {"relative\\dir", true, false, ""},
      {"C:relative", true, false, ""},
      {"", false, false, ""},
      {"\\\\", false, false, ""},
      {"C:\\\xF0\x9F\x98\x80", false, false, ""},  // no GBK for this
  };
  for (const auto& c : cases) {
    std::string native;
    if (!clitest::Native(c.typed, native)) continue;  // not even typeable here
    if (c.ok) {
      EXPECT_EQ(cli::EncodeFolderText(native, 936, c.isDefault, "--x"), c.bytes) << c.typed;
    } else {
      EXPECT_THROW(cli::EncodeFolderText(native, 936, c.isDefault, "--x"), cli::EUsage) << c.typed;
    }
  }
}

}  // namespace
