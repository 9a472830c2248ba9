// Opening a package: reading the tail from the end of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/extractor.h"
#include "support/package_writer.h"
#include "support/test_support.h"
#include "util/errors.h"
#include "util/folders.h"

using namespace vondrel;
using testkit::Le32;
using testkit::Package;
using testkit::TempDir;

namespace {
std::unique_ptr<TExtractor> Open(const TempDir& t, const std::string& bytes) {
  testkit::WriteFile(t / "pkg.exe", bytes);
  return std::make_unique<TExtractor>(t / "pkg.exe");
}
}  // namespace

TEST(Open, FolderTextIsSplitAtTheFirstSemicolon) {
  struct Case { std::string text, dest, base; } cases[] = {
      {"C:\\x;C:\\y", "C:\\x", "C:\\y"},
      {"C:\\only", "", "C:\\only"},
      {";C:\\y", "", "C:\\y"},
      {"C:\\x;", "C:\\x", ""},
      {"x;y;z", "x", "y;z"},
      {std::string("a;b\0c;d", 7), "a", "b"},  // a NUL ends the text first
  };
  TempDir t;
  for (const auto& c : cases) {
    Package p;
    p.folderText = c.text;
    auto e = Open(t, p.Build());
    EXPECT_EQ(e->FDestDir, c.dest) << c.text;
    EXPECT_EQ(e->FBaseDir, c.base) << c.text;
    EXPECT_EQ(e->FTextLen, static_cast<int32_t>(c.text.size()));
    EXPECT_TRUE(e->IsPackage());
  }
}

TEST(Open, WorkedExampleReadsTheSameBehindAnyImage) {
  TempDir t;
  for (size_t imageSize : {0u, 1u, 4096u, 70001u}) {
    Package p;
    p.image = std::string(imageSize, 'I');
    p.entries.push_back({"0123456789", "ABCDEFGHIJKL", {}, {}});  // 10-byte name, 12-byte stream
    p.folderText = "0123456789;012345678";                      // 20 bytes
    const std::string bytes = p.Build();
    ASSERT_EQ(bytes.size(), imageSize + 66);
    EXPECT_EQ(bytes.substr(imageSize + 34, 4), Le32(34));  // B
    auto e = Open(t, bytes);
    EXPECT_EQ(e->FTextLen, 20);
    EXPECT_EQ(e->FCount, 1);
    EXPECT_EQ(e->FDestDir, "0123456789");
    EXPECT_EQ(e->FBaseDir, "012345678");
    const auto entries = e->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "0123456789");
    EXPECT_EQ(entries[0].dataOffset, static_cast<int64_t>(imageSize + 22));
    EXPECT_EQ(entries[0].compressed, 12);
  }
}

TEST(Open, WrongSignatureStillReadsTheTail) {
  TempDir t;
  Package p;
  p.File("C:\\b", "f", "x").folderText = "C:\\d;C:\\b";
  p.signature = false;
  auto e = Open(t, p.Build());
  EXPECT_FALSE(e->IsPackage());
  EXPECT_EQ(e->FDestDir, "C:\\d");
  EXPECT_EQ(e->FCount, 1);
}

TEST(Open, NothingAppendedWithAZeroTail) {
  TempDir t;
  auto e = Open(t, "MZ program image" + std::string(12, '\0'));
  EXPECT_FALSE(e->IsPackage());
  EXPECT_EQ(e->FTextLen, 0);
  EXPECT_EQ(e->FCount, 0);
  // No folder text: the temporary folder without its trailing separator.
  std::string temp = GetTempDir();
  temp.pop_back();
  EXPECT_EQ(e->FDestDir, "");
  EXPECT_EQ(e->FBaseDir, temp);
}

TEST(Open, MissingFileRaisesCannotOpen) {
  TempDir t;
  try {
    TExtractor e(t / "missing.exe");
    FAIL();
  } catch (const EOpenError& err) {
    EXPECT_EQ(std::string(err.what()), "Cannot open file " + (t / "missing.exe"));
  }
}

// Lengths that point before the start, past the end, or are negative never
// read outside the file and leave safe values.
TEST(Open, DamagedTailsGiveSafeValues) {
  struct Case { const char* what; std::optional<int32_t> n, b, k; int32_t count; } cases[] = {
      {"N larger than the file", 0x7FFFFFF0, {}, {}, 0},
      {"N negative", -5, {}, {}, 0},
      {"B larger than the file", {}, 0x7FFFFFF0, {}, 0},
      {"B negative", {}, -100, {}, 0},
      {"B below 4", {}, 2, {}, 0},
      {"K negative", {}, {}, -3, 0},
      {"K past the entries", {}, {}, 1000000, 5},  // no more than 8-byte headers could fill the block
  };
  TempDir t;
  for (const auto& c : cases) {
    Package p;
    p.image = "IMG";
    p.File("B", "f1", "a").File("B", "f2", "b").folderText = "D;B";
    p.textLen = c.n;
    p.blockLen = c.b;
    p.count = c.k;
    auto e = Open(t, p.Build());
    EXPECT_GE(e->FCount, 0) << c.what;
    EXPECT_LE(e->FCount, c.count) << c.what;
    EXPECT_TRUE(e->IsPackage()) << c.what;
  }
  // Files shorter than the tail itself.
  for (const std::string& tiny : {std::string(), std::string("\x95\x24\x9A\x50", 4), std::string("1234567")}) {
    auto e = Open(t, tiny);
    EXPECT_EQ(e->FCount, 0);
    EXPECT_EQ(e->FTextLen, 0);
  }
}

TEST(Open, PackageBehindAnImageLargerThan4GiB) {
  TempDir t;
  Package p;
  p.image.clear();
  p.File("C:\\b", "big.txt", "payload").folderText = "C:\\d;C:\\b";
  const std::string path = t / "big.exe";
  testkit::WriteFile(path, "");
  std::filesystem::resize_file(path, (5ull << 30) + 3);  // sparse where the file system allows
  {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    const std::string b = p.Build();
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  TExtractor e(path);
  EXPECT_TRUE(e.IsPackage());
  EXPECT_EQ(e.FCount, 1);
  EXPECT_EQ(e.FBaseDir, "C:\\b");
  const auto entries = e.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_GT(entries[0].dataOffset, int64_t(5) << 30);
  EXPECT_TRUE(VerifyEntry(*e.FStream, entries[0]).ok);
}
