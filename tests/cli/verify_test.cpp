#include <gtest/gtest.h>

#include <functional>

#include "cli_test_util.h"
#include "support/package_writer.h"
#include "support/test_support.h"

namespace {

using clitest::RunTool;

const std::string kBase = "C:\\pkg";

std::string Content() {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += static_cast<char>((i * 131 + i / 7) % 256);
  return s;
}

testkit::Package ThreeFiles() {
  testkit::Package p;
  p.folderText = kBase + ";" + kBase;
  p.File(kBase, "one.txt", "first");
  p.File(kBase, "sub\\two.bin", Content());
  p.File(kBase, "three.txt", "third");
  return p;
}

TEST(Test, PassesAGoodPackage) {
  testkit::TempDir tmp;
  const auto r = RunTool({"test", ThreeFiles().WriteTo(tmp / "p.exe")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("OK: 3 entries"), std::string::npos) << r.out;
}

struct Damage {
  const char* what;
  std::function<void(testkit::Entry&)> apply;
  const char* says;
};

// Each kind of damage to the second entry is found, and only there.
TEST(Test, FindsEachKindOfDamage) {
  const std::vector<Damage> cases = {
      {"changed data byte", [](testkit::Entry& e) { e.stream[e.stream.size() / 2] ^= 0x55; }, "damaged data"},
      {"changed Adler-32", [](testkit::Entry& e) { e.stream.back() ^= 0x01; }, "damaged data"},
      {"truncated entry", [](testkit::Entry& e) { e.stream.resize(e.stream.size() - 6); }, "truncated stream"},
      {"bad header", [](testkit::Entry& e) { e.stream[1] = static_cast<char>(e.stream[1] + 1); }, "damaged data"},
      {"bytes after the stream", [](testkit::Entry& e) { e.stream += "junk"; }, "stray bytes"},
      {"name escaping the folder", [](testkit::Entry& e) { e.name = kBase + "\\..\\evil.txt"; }, "unsafe name"},
      {"name outside the base folder", [](testkit::Entry& e) { e.name = "D:\\other\\evil.txt"; }, "unsafe name"},
  };
  for (const auto& c : cases) {
    testkit::TempDir tmp;
    auto p = ThreeFiles();
    c.apply(p.entries[1]);
    const auto r = RunTool({"test", p.WriteTo(tmp / "p.exe")});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.out.find("FAILED entry 2 ("), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("FAILED entry 1"), std::string::npos) << c.what;
    EXPECT_EQ(r.out.find("FAILED entry 3"), std::string::npos) << c.what;
    EXPECT_NE(r.err.find("p.exe: 1 of 3 entries are damaged or unsafe"), std::string::npos) << c.what << r.err;
  }
}

TEST(Test, RefusesABrokenEntryListOrMissingSignature) {
  testkit::TempDir tmp;
  auto p = ThreeFiles();
  p.entries[2].compLen = 1 << 20;  // reaches past the entry block
  auto r = RunTool({"test", p.WriteTo(tmp / "long.exe")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("long.exe: Damaged package"), std::string::npos) << r.err;

  p = ThreeFiles();
  p.signature = false;
  r = RunTool({"test", p.WriteTo(tmp / "nosig.exe")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nosig.exe: not a Vondrel package"), std::string::npos) << r.err;
}

}  // namespace
