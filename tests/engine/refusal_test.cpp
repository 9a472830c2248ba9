// Unsafe names and damaged structures are refused before anything is written.
#include <gtest/gtest.h>

#include "engine/extractor.h"
#include "support/package_writer.h"
#include "support/test_support.h"
#include "util/errors.h"

using namespace vondrel;
using testkit::Package;
using testkit::TempDir;

namespace {
const std::string kBase = "C:\\src\\pkg";

// Extracts p into t/out and expects a refusal; returns its message. Nothing
// may appear anywhere in t but the package.
std::string Refusal(const Package& p) {
  TempDir t;
  p.WriteTo(t / "pkg.exe");
  testkit::ScriptedBoxes boxes;
  TExtractor e(t / "pkg.exe", &boxes);
  e.FDestDir = t / "out";
  e.FOverwrite = true;
  std::string msg;
  try {
    e.Execute();
    ADD_FAILURE() << "not refused";
  } catch (const EBadPackage& err) {
    msg = err.what();
  }
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(testkit::ListTree(t.Path()), std::vector<std::string>{"pkg.exe"});
  return msg;
}

// Three good entries with one bad name in the middle.
Package WithName(const std::string& name) {
  Package p;
  p.folderText = "C:\\d;" + kBase;
  p.File(kBase, "first.txt", "1");
  p.entries.push_back({name, testkit::Compress("x"), {}, {}});
  p.File(kBase, "last.txt", "3");
  return p;
}
}  // namespace

TEST(Refusal, UnsafeNamesNameTheEntry) {
  const std::string names[] = {
      "D:\\elsewhere\\x.txt", kBase + "\\..\\x.txt", kBase + "\\a\\..\\..\\x", kBase + "\\C:x",
      kBase + "\\a:b",        kBase + "\\f::$DATA",  kBase + "\\CON",          kBase + "\\nul.txt",
      kBase + "\\x.",         kBase + "\\x ",        kBase + "\\a\\\\b",       kBase + "\\a\x01",
      kBase,                  kBase + "\\",          "C:\\src",                "\\\\server\\share\\x",
  };
  for (const auto& name : names) {
    const std::string msg = Refusal(WithName(name));
    EXPECT_NE(msg.find("Unsafe file name in package: " + name), std::string::npos) << msg;
  }
}

TEST(Refusal, DamagedStructures) {
  struct Case { const char* what; void (*damage)(Package&); const char* words; } cases[] = {
      {"negative name length", [](Package& p) { p.entries[1].nameLen = -1; }, "entry 2"},
      {"zero stream length", [](Package& p) { p.entries[1].compLen = 0; }, "entry 2"},
      {"negative stream length", [](Package& p) { p.entries[1].compLen = -9; }, "entry 2"},
      {"stream past the block", [](Package& p) { p.entries[2].compLen = 1000; }, "entry 3"},
      {"name past the block", [](Package& p) { p.entries[2].nameLen = 0x7FFFFFF0; }, "entry 3"},
      {"count past the entries", [](Package& p) { p.count = 4; }, "entry 4"},
      {"huge count", [](Package& p) { p.count = 0x7FFFFFFF; }, "entry 4"},
      {"block length past the file", [](Package& p) { p.blockLen = 0x7FFFFF00; }, "outside"},
      {"block length overflowing 2 GiB", [](Package& p) { p.blockLen = 0x7FFFFFFA; }, "2 GiB"},
      {"folder text larger than the file", [](Package& p) { p.textLen = 0x7FFFFFF0; }, "outside"},
      {"zero-length entry block", [](Package& p) { p.blockLen = 0; }, "outside"},
  };
  for (const auto& c : cases) {
    Package p = WithName(kBase + "\\second.txt");
    c.damage(p);
    const std::string msg = Refusal(p);
    EXPECT_NE(msg.find(c.words), std::string::npos) << c.what << ": " << msg;
  }
}
