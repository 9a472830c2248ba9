#include <gtest/gtest.h>

#include "cli/name_map.h"
#include "cli_test_util.h"
#include "os/fs_walk.h"
#include "os/os.h"
#include "support/package_writer.h"
#include "support/test_support.h"

namespace {

using clitest::ReadTree;
using clitest::RunTool;
using Tree = std::map<std::string, std::string>;

const std::string kBase = "C:\\pkg";

testkit::Package Files(const std::vector<std::pair<std::string, std::string>>& files) {
  testkit::Package p;
  p.folderText = "C:\\dest;" + kBase;
  for (const auto& f : files) p.File(kBase, f.first, f.second);
  return p;
}

TEST(Extract, WritesEveryFileBelowTheFolder) {
  testkit::TempDir tmp;
  const std::string pkg =
      Files({{"a.txt", "alpha"}, {"\xD7\xD3\xC4\xBF\xC2\xBC\\\xCB\xB5\xC3\xF7.txt", "gbk"}, {"e\\f\\empty", ""}})
          .WriteTo(tmp / "p.exe");
  const auto r = RunTool({"extract", pkg, "-d", tmp / "out", "-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadTree(tmp / "out"),
            (Tree{{"a.txt", "alpha"}, {"子目录/", ""}, {"子目录/说明.txt", "gbk"}, {"e/", ""}, {"e/f/", ""},
                  {"e/f/empty", ""}}));
  const std::string sep(1, os::kPathSep);
  EXPECT_NE(r.out.find("extracted  子目录" + sep + "说明.txt (3 B)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Extracted 3 files"), std::string::npos) << r.out;
}

TEST(Extract, RawCodePageKeepsTheStoredBytes) {
  if (cli::WindowsPaths()) GTEST_SKIP() << "Windows passes stored bytes on by default";
  testkit::TempDir tmp;
  const std::string pkg = Files({{"\xCB\xB5\xC3\xF7.txt", "x"}}).WriteTo(tmp / "p.exe");
  const auto r = RunTool({"extract", pkg, "-d", tmp / "out", "--codepage", "raw"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto items = os::WalkTree(tmp / "out");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].relative, "\xCB\xB5\xC3\xF7.txt");
}

// Names that would leave the folder (or cannot be a plain name) refuse the
// whole package before anything is written, inside the folder or beside it.
TEST(Extract, RefusesUnsafeNamesWritingNothing) {
  const std::vector<std::string> unsafe = {
      kBase + "\\..\\evil.txt",
      kBase + "\\a\\..\\..\\evil.txt",
      kBase + "\\..",
      "D:\\elsewhere\\evil.txt",
      "C:\\pkgx\\evil.txt",
      kBase + "\\C:\\evil.txt",
      kBase + "\\a/../../evil.txt",
      kBase + "\\",
      kBase + "\\a\\\\evil.txt",
      kBase + "\\con",
      kBase + "\\dots...",
      kBase + "\\tab\t.txt",
  };
  for (const auto& name : unsafe) {
    testkit::TempDir tmp;
    auto p = Files({{"good.txt", "good"}});
    testkit::Entry e;
    e.name = name;
    e.stream = testkit::Compress("evil");
    p.entries.push_back(e);
    const std::string pkg = p.WriteTo(tmp / "p.exe");
    const auto r = RunTool({"extract", pkg, "-d", tmp / "out" + os::kPathSep + "in"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("entry 2"), std::string::npos) << name << "\n" << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << name << "\n" << r.err;
    EXPECT_EQ(ReadTree(tmp.Path()), (Tree{{"p.exe", testkit::ReadFile(pkg)}})) << name;
  }
}

struct OverwriteCase {
  std::vector<std::string> options;
  bool terminal;
  std::vector<std::string> answers;
  std::string a, b;       // contents afterwards
  int questions;
};

TEST(Extract, OverwriteModes) {
  const std::vector<OverwriteCase> cases = {
      {{"--overwrite", "always"}, false, {}, "new a", "new b", 0},
      {{"--overwrite", "never"}, false, {}, "old a", "old b", 0},
      {{}, false, {}, "old a", "old b", 0},                 // stdin is no terminal: never
      {{}, true, {"y", "n"}, "new a", "old b", 2},
      {{}, true, {"no", " YES "}, "old a", "new b", 2},
      {{}, true, {"maybe", "y", "y"}, "new a", "new b", 3},  // asked again
      {{}, true, {"a"}, "new a", "new b", 1},               // all
      {{}, true, {"s"}, "old a", "old b", 1},               // skip all
      {{}, true, {}, "old a", "old b", 1},                  // end of input keeps the rest
      {{"--overwrite", "ask"}, false, {"y", "y"}, "new a", "new b", 2},
  };
  for (const auto& c : cases) {
    testkit::TempDir tmp;
    const std::string pkg = Files({{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "c"}}).WriteTo(tmp / "p.exe");
    clitest::WriteTree(tmp / "out", {{"a.txt", "old a"}, {"b.txt", "old b"}});
    std::vector<std::string> args = {"extract", pkg, "-d", tmp / "out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = RunTool(args, c.answers, c.terminal);
    const std::string label = c.options.empty() ? (c.terminal ? "terminal" : "pipe") : c.options[1];
    EXPECT_EQ(r.status, 0) << label << r.err;
    EXPECT_EQ(ReadTree(tmp / "out"), (Tree{{"a.txt", c.a}, {"b.txt", c.b}, {"c.txt", "c"}})) << label;
    size_t asked = 0;
    for (size_t at = r.err.find("已经存在，是否覆盖它?"); at != std::string::npos;
         at = r.err.find("已经存在，是否覆盖它?", at + 1))
      ++asked;
    EXPECT_EQ(asked, static_cast<size_t>(c.questions)) << label << "\n" << r.err;
    if (c.questions) {
      EXPECT_NE(r.err.find("文件 a.txt 已经存在，是否覆盖它? [y]es"), std::string::npos) << r.err;
    }
  }
}

TEST(Extract, DamagedThirdEntryKeepsTheFirstTwoAndNamesTheEntry) {
  testkit::TempDir tmp;
  auto p = Files({{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}, {"4.txt", "four"}});
  p.entries[2].stream.back() ^= 0x40;  // its Adler-32
  const auto r = RunTool({"extract", p.WriteTo(tmp / "p.exe"), "-d", tmp / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("p.exe: entry 3 (C:\\pkg\\3.txt): damaged data"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(ReadTree(tmp / "out"), (Tree{{"1.txt", "one"}, {"2.txt", "two"}}));
}

TEST(Extract, AnExistingFileIsNeverLeftHalfWritten) {
  testkit::TempDir tmp;
  auto p = Files({{"a.txt", std::string(100000, 'n')}});
  p.entries[0].stream[p.entries[0].stream.size() - 2] ^= 0x10;  // its Adler-32
  clitest::WriteTree(tmp / "out", {{"a.txt", "precious"}});
  const auto r = RunTool({"extract", p.WriteTo(tmp / "p.exe"), "-d", tmp / "out", "--overwrite", "always"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadTree(tmp / "out"), (Tree{{"a.txt", "precious"}}));
}

}  // namespace
