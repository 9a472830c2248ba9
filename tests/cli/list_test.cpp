#include <gtest/gtest.h>

#include "cli_test_util.h"
#include "support/package_writer.h"
#include "support/test_support.h"

namespace {

using clitest::RunTool;

// The default folder D:\默认 and the base folder C:\基础 in GBK.
const std::string kDefault = "D:\\\xC4\xAC\xC8\xCF";
const std::string kBase = "C:\\\xBB\xF9\xB4\xA1";

testkit::Package SamplePackage() {
  testkit::Package p;
  p.folderText = kDefault + ";" + kBase;
  p.File(kBase, "a.txt", "hello");
  p.File(kBase, "\xCB\xB5\xC3\xF7\\b.txt", "");  // 说明\b.txt
  return p;
}

TEST(List, ShowsFoldersAndEntries) {
  testkit::TempDir tmp;
  const std::string pkg = SamplePackage().WriteTo(tmp / "p.exe");
  const auto r = RunTool({"list", pkg});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Default folder: D:\\默认\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Base folder:    C:\\基础\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Entries:        2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("C:\\基础\\说明\\b.txt\n"), std::string::npos) << r.out;
}

TEST(List, JsonCarriesTheStoredBytes) {
  testkit::TempDir tmp;
  const auto p = SamplePackage();
  const std::string pkg = p.WriteTo(tmp / "p.exe");
  const auto r = RunTool({"list", "--json", pkg});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string expected = "{\n"
                               "  \"default_dir\": \"D:\\\\默认\",\n"
                               "  \"base_dir\": \"C:\\\\基础\",\n"
                               "  \"count\": 2,\n"
                               "  \"signature\": true,\n"
                               "  \"entries\": [\n"
                               "    {\"name\": \"C:\\\\基础\\\\a.txt\", \"name_hex\": \"433a5cbbf9b4a15c612e747874\", "
                               "\"compressed\": " + std::to_string(p.entries[0].stream.size()) + "},\n"
                               "    {\"name\": \"C:\\\\基础\\\\说明\\\\b.txt\", \"name_hex\": "
                               "\"433a5cbbf9b4a15ccbb5c3f75c622e747874\", \"compressed\": 8}\n"
                               "  ]\n"
                               "}\n";
  EXPECT_EQ(r.out, expected);
}

TEST(List, UndecodableNamesStayVisible) {
  testkit::TempDir tmp;
  testkit::Package p;
  p.folderText = "C:\\x;C:\\x";
  p.File("C:\\x", "\xFF\xFE.txt", "z");
  const std::string pkg = p.WriteTo(tmp / "p.exe");
  auto r = RunTool({"list", pkg});
  EXPECT_NE(r.out.find("C:\\x\\\\xFF\\xFE.txt"), std::string::npos) << r.out;
  r = RunTool({"list", "--json", pkg});
  EXPECT_NE(r.out.find("\"name_hex\": \"433a5c785cfffe2e747874\""), std::string::npos) << r.out;
}

TEST(List, RefusesWhatIsNoPackage) {
  testkit::TempDir tmp;
  testkit::WriteFile(tmp / "plain.exe", "MZ just a program, nothing appended");
  auto r = RunTool({"list", tmp / "plain.exe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("plain.exe: not a Vondrel package"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  // A whole layout without its signature: JSON still shows it, and says so.
  auto p = SamplePackage();
  p.signature = false;
  r = RunTool({"list", "--json", p.WriteTo(tmp / "nosig.exe")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\"signature\": false"), std::string::npos) << r.out;

  r = RunTool({"list", tmp / "missing.exe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot open file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.exe"), std::string::npos) << r.err;
}

}  // namespace
