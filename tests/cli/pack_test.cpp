#include <gtest/gtest.h>

#include <fstream>

#include "cli/console.h"
#include "cli/errors.h"
#include "cli/pack.h"
#include "cli/name_map.h"
#include "cli/stub.h"
#include "cli_test_util.h"
#include "os/os.h"
#include "support/test_support.h"

namespace {

using clitest::ParsePackage;
using clitest::ReadBytes;
using clitest::RunTool;

const std::string kEmptyStream("\x78\xDA\x03\x00\x00\x00\x00\x01", 8);

struct PackFixture : ::testing::Test {
  testkit::TempDir tmp;
  std::string src = tmp / "src";
  std::string out = tmp / "out.exe";
  std::string stub = clitest::WriteStub(tmp.Path());
};

TEST_F(PackFixture, WritesTheLayoutTheExtractorsRead) {
  clitest::WriteTree(src, {{"a.txt", "hello"},
                           {"B.txt", std::string(5000, 'b')},
                           {"子目录/说明.txt", "\xD6\xD0\xCE\xC4 text"},
                           {"子目录/深层/空文件.dat", ""},
                           {"empty/", ""}});
  const auto r = RunTool({"pack", src, "-o", out, "--stub", stub});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("empty: empty folder cannot be packed"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Packed 4 files"), std::string::npos) << r.out;

  const auto p = ParsePackage(ReadBytes(out));
  EXPECT_TRUE(p.signature);
  EXPECT_EQ(p.image, ReadBytes(stub));
  EXPECT_EQ(p.folderText, "C:\\src;C:\\src");
  // Sorted by the names' parts; stored in code page 936 below the base folder.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"C:\\src\\B.txt", std::string(5000, 'b')},
      {"C:\\src\\a.txt", "hello"},
      {"C:\\src\\\xD7\xD3\xC4\xBF\xC2\xBC\\\xC9\xEE\xB2\xE3\\\xBF\xD5\xCE\xC4\xBC\xFE.dat", ""},
      {"C:\\src\\\xD7\xD3\xC4\xBF\xC2\xBC\\\xCB\xB5\xC3\xF7.txt", "\xD6\xD0\xCE\xC4 text"},
  };
  ASSERT_EQ(p.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(p.entries[i].name, expected[i].first) << i;
    EXPECT_EQ(p.entries[i].stream.substr(0, 2), "\x78\xDA") << i;
    EXPECT_EQ(clitest::Inflate(p.entries[i].stream), expected[i].second) << i;
  }
  EXPECT_EQ(p.entries[2].stream, kEmptyStream);
}

TEST_F(PackFixture, FolderTextAndCodePageFromOptions) {
  clitest::WriteTree(src, {{"caf\xC3\xA9.txt", "x"}});
  const auto r = RunTool({"pack", src, "-o", out, "--stub", stub, "--default-dir", "D:\\Program Files\\App\\",
                      "--base-dir", "E:/build;1/out", "--codepage", "1252"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto p = ParsePackage(ReadBytes(out));
  EXPECT_EQ(p.folderText, "D:\\Program Files\\App;E:\\build;1\\out");
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].name, "E:\\build;1\\out\\caf\xE9.txt");
}

TEST_F(PackFixture, RefusesNamesItCannotStoreAndWritesNothing) {
  clitest::WriteBytes(out, "old package");
  clitest::WriteTree(src, {{"ok.txt", "x"}, {"中文.txt", "y"}});
  const auto r = RunTool({"pack", src, "-o", out, "--stub", stub, "--codepage", "1252"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("中文.txt: the name \"中文.txt\" cannot be written in code page 1252"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadBytes(out), "old package");
}

TEST_F(PackFixture, RefusesNamesWindowsCannotCreate) {
  if (cli::WindowsPaths()) GTEST_SKIP() << "such names cannot be made here";
  clitest::WriteTree(src, {{"a:b.txt", "x"}, {"dir/aux.c", "y"}, {"fine.txt", "w"}});
  std::ofstream(src + "/back\\slash") << "z";  // the door would take the backslash for a separator
  const auto r = RunTool({"pack", src, "-o", out, "--stub", stub});
  EXPECT_EQ(r.status, 1);
  for (const char* name : {"a:b.txt", "dir/aux.c", "back\\slash"})
    EXPECT_NE(r.err.find(name), std::string::npos) << name << "\n" << r.err;
  EXPECT_EQ(r.err.find("fine.txt"), std::string::npos);
  EXPECT_FALSE(os::FileExists(out));
}

TEST_F(PackFixture, RefusesAPackageOverTheSizeLimit) {
  clitest::WriteBytes(out, "old package");
  std::map<std::string, std::string> files;
  for (int i = 0; i < 20; ++i) files["f" + std::to_string(i)] = std::string(3000, static_cast<char>('a' + i));
  clitest::WriteTree(src, files);
  cli::TPackOptions o;
  o.folder = src;
  o.output = out;
  o.stub = stub;
  o.sizeLimit = 400;  // stands in for 2 GiB
  cli::TStringConsole console;
  try {
    cli::Pack(o, console);
    FAIL() << "packed past the limit";
  } catch (const cli::EFailure& e) {
    EXPECT_NE(std::string(e.what()).find("would pass the limit of 400 bytes"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(out), "old package");
  const auto dir = clitest::ReadTree(tmp.Path());
  for (const auto& f : dir) EXPECT_EQ(f.first.find(".tmp"), std::string::npos) << f.first;
}

TEST_F(PackFixture, ParallelWorkersWriteTheSameBytes) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) {
    std::string content;
    for (int k = 0; k < i * 400; ++k) content += static_cast<char>((k * 7 + i) % 251);
    files["d" + std::to_string(i % 4) + "/file" + std::to_string(i)] = content;
  }
  clitest::WriteTree(src, files);
  cli::TStringConsole console;
  cli::TPackOptions o;
  o.folder = src;
  o.stub = stub;
  o.output = tmp / "one.exe";
  o.workers = 1;
  cli::Pack(o, console);
  o.output = tmp / "many.exe";
  o.workers = 4;
  o.memoryBudget = 1;  // every file waits for the one before it to be written
  cli::Pack(o, console);
  EXPECT_EQ(ReadBytes(tmp / "one.exe"), ReadBytes(tmp / "many.exe"));
  EXPECT_EQ(ParsePackage(ReadBytes(tmp / "many.exe")).entries.size(), 40u);
}

TEST_F(PackFixture, MissingFolderOrStubIsAClearError) {
  auto r = RunTool({"pack", tmp / "missing", "-o", out, "--stub", stub});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing: not a folder"), std::string::npos) << r.err;
  clitest::WriteTree(src, {{"a", "b"}});
  r = RunTool({"pack", src, "-o", out, "--stub", tmp / "nostub.exe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nostub.exe: no such stub file"), std::string::npos) << r.err;
  EXPECT_FALSE(os::FileExists(out));
}

TEST_F(PackFixture, LeavesOutThePackageBeingWrittenInsideTheFolder) {
  clitest::WriteTree(src, {{"a.txt", "a"}});
  const std::string inside = src + os::kPathSep + "self.exe";
  ASSERT_EQ(RunTool({"pack", src, "-o", inside, "--stub", stub}).status, 0);
  const auto r = RunTool({"pack", src, "-o", inside, "--stub", stub});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("self.exe: skipped, it is the package being written"), std::string::npos) << r.err;
  EXPECT_EQ(ParsePackage(ReadBytes(inside)).entries.size(), 1u);
}

TEST(StubCandidates, NextToTheProgramFirstThenTheWindowsBuild) {
  const auto c = cli::StubCandidates();
  ASSERT_EQ(c.size(), 3u);
  const std::string sep(1, os::kPathSep);
  const auto endsWith = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(endsWith(c[0], sep + "vondrel-sfx.exe")) << c[0];
  EXPECT_TRUE(endsWith(c[1], sep + ".." + sep + "ui" + sep + "vondrel-sfx.exe")) << c[1];
  EXPECT_EQ(c[0].substr(0, c[0].size() - 15), c[1].substr(0, c[1].size() - 21));
  EXPECT_EQ(c[2], "build" + sep + "win" + sep + "ui" + sep + "vondrel-sfx.exe");
}

}  // namespace
