// The built program itself: exit statuses, one-line errors, and a whole
// pack / list / test / extract cycle.
#include <gtest/gtest.h>

#include "cli/name_map.h"
#include "cli_test_util.h"
#include "os/os.h"
#include "support/package_writer.h"
#include "support/test_support.h"

namespace {

using clitest::RunProgram;

TEST(Program, VersionHelpAndUsageErrors) {
  auto r = RunProgram({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("vondrel 1.", 0), 0u) << r.out;
  r = RunProgram({"extract", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--overwrite ask|always|never"), std::string::npos);
  r = RunProgram({"unpack", "x.exe"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vondrel: unknown command unpack (see 'vondrel --help')\n");
}

TEST(Program, PackListTestExtract) {
  testkit::TempDir tmp;
  clitest::WriteTree(tmp / "data", {{"readme.txt", "read me\n"}, {"sub/x.bin", std::string(70000, 'x')}});
  std::vector<std::string> pack = {"pack", tmp / "data", "-o", tmp / "p.exe", "--stub", clitest::WriteStub(tmp.Path())};
  // On Windows the temporary folder can be the package's default folder.
  const bool windowsDefault = cli::WindowsPaths() && tmp.Path().find(':') == 1;
  if (windowsDefault) pack.insert(pack.end(), {"--default-dir", tmp / "dest"});
  auto r = RunProgram(pack);
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProgram({"list", "--json", tmp / "p.exe"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"count\": 2"), std::string::npos) << r.out;
  r = RunProgram({"test", tmp / "p.exe"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunProgram({"extract", tmp / "p.exe", "-d", tmp / "out", "-v"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(clitest::ReadTree(tmp / "out"), clitest::ReadTree(tmp / "data"));
  if (!cli::WindowsPaths()) {
    // Elsewhere the current folder.
    clitest::MakeDirs(tmp / "here");
    r = RunProgram({"extract", tmp / "p.exe"}, tmp / "here");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(clitest::ReadTree(tmp / "here"), clitest::ReadTree(tmp / "data"));
  }
  if (windowsDefault) {
    // Without -d Windows takes the package's default folder.
    r = RunProgram({"extract", tmp / "p.exe"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(clitest::ReadTree(tmp / "dest"), clitest::ReadTree(tmp / "data"));
  }
}

TEST(Program, DamageGivesStatusOneAndOneLineNamingTheFile) {
  testkit::TempDir tmp;
  testkit::Package p;
  p.folderText = "C:\\x;C:\\x";
  p.File("C:\\x", "a.txt", "some content here");
  p.entries[0].stream[4] ^= 0x20;
  const std::string pkg = p.WriteTo(tmp / "broken.exe");
  auto r = RunProgram({"test", pkg});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vondrel: " + pkg + ": 1 of 1 entry is damaged or unsafe\n");
  r = RunProgram({"extract", pkg, "-d", tmp / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("broken.exe: entry 1 (C:\\x\\a.txt)"), std::string::npos) << r.err;
}

}  // namespace
