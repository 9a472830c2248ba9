// Damaged and oversized package structures, end to end: refused before
// anything is written (or read as the layout says), nothing outside changes,
// and claims of 2 GiB are refused without allocating them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/extractor.h"
#include "engine/messages.h"
#include "fs_guard.h"
#include "scene.h"
#include "support/package_writer.h"
#include "util/errors.h"

using namespace vondrel;
using testkit::Le32;

namespace {

const std::string kBase = "C:\\src\\pkg";
const std::string kText = "C:\\proposed;" + kBase;
constexpr int32_t kMax = 0x7FFFFFFF;

testkit::Package ThreeFiles() {
  testkit::Package p;
  p.folderText = kText;
  p.File(kBase, "first.txt", "1").File(kBase, "second.txt", "2").File(kBase, "last.txt", "3");
  return p;
}

// What a run of the package at scene.Package() did.
struct Outcome {
  std::string refusal;              // EBadPackage's text, empty when none
  std::vector<std::string> boxes;   // texts shown
};

Outcome RunIn(hostile::Scene& scene) {
  scene.Freeze();
  fuzzkit::GuardWritesTo(scene.Dest());
  Outcome o;
  testkit::ScriptedBoxes boxes;
  try {
    TExtractor e(scene.Package(), &boxes);
    e.FDestDir = scene.Dest();
    e.Execute();
  } catch (const EBadPackage& err) {
    o.refusal = err.what();
  }
  fuzzkit::GuardWritesTo(std::string());
  for (const auto& b : boxes.shown) o.boxes.push_back(b.text);
  return o;
}

// A real package of exactly `packageSize` bytes from the entry count to the
// end, behind a 2-byte image: `head` (entry count and the start of the entry
// block) is written, the rest of the block is a hole of zeros, and the
// entry-block length, folder text, its length and the signature end it.
void WriteSparsePackage(const std::string& path, const std::string& head, int64_t packageSize,
                        const std::string& text) {
  const std::string image = "MZ";
  const int64_t tail = 4 + static_cast<int64_t>(text.size()) + 8;
  const int64_t block = packageSize - tail;  // B: from the count to the block length
  ASSERT_LE(block, kMax);
  testkit::WriteFile(path, image + head);
  std::filesystem::resize_file(path, static_cast<uintmax_t>(static_cast<int64_t>(image.size()) + block));
  std::ofstream f(path, std::ios::binary | std::ios::app);
  const std::string end = Le32(static_cast<int32_t>(block)) + text + Le32(static_cast<int32_t>(text.size())) +
                          std::string("\x95\x24\x9A\x50", 4);
  f.write(end.data(), static_cast<std::streamsize>(end.size()));
  ASSERT_TRUE(f.good());
}

}  // namespace

TEST(HostileStructures, RefusedOrReadAsTheLayoutSays) {
  struct Case {
    const char* what;
    void (*damage)(testkit::Package&);
    const char* words;  // in the refusal; empty: not refused
    std::vector<std::string> boxes;
    size_t items;       // below the destination afterwards, the user's file included
  } cases[] = {
      {"count past the end", [](testkit::Package& p) { p.count = 4; }, "entry 4 of 4", {}, 1},
      {"count at its largest", [](testkit::Package& p) { p.count = kMax; }, "entry 4 of", {}, 1},
      {"stream length at its largest", [](testkit::Package& p) { p.entries[1].compLen = kMax; }, "entry 2", {}, 1},
      {"name length at its largest", [](testkit::Package& p) { p.entries[1].nameLen = kMax; }, "entry 2", {}, 1},
      {"name and stream lengths overflowing 32 bits together",
       [](testkit::Package& p) { p.entries[1].nameLen = p.entries[1].compLen = 0x40000000; }, "entry 2", {}, 1},
      {"stream length with the sign bit", [](testkit::Package& p) { p.entries[1].compLen = INT32_MIN; }, "entry 2", {}, 1},
      {"negative name length", [](testkit::Package& p) { p.entries[2].nameLen = -1; }, "entry 3", {}, 1},
      {"folder-text length larger than the file", [](testkit::Package& p) { p.textLen = 0x7FFFFFF0; }, "outside", {}, 1},
      {"folder-text length at its largest", [](testkit::Package& p) { p.textLen = kMax; }, "outside", {}, 1},
      {"zero-length entry block", [](testkit::Package& p) { p.blockLen = 0; }, "outside", {}, 1},
      {"entry block past the start of the file", [](testkit::Package& p) { p.blockLen = 0x7FFFFF00; }, "outside", {}, 1},
      {"entry block overflowing 2 GiB", [](testkit::Package& p) { p.blockLen = 0x7FFFFFFA; }, "2 GiB", {}, 1},
      {"a 2 GiB - 1 package described by the tail, not there",
       [](testkit::Package& p) { p.blockLen = kMax - 12 - static_cast<int32_t>(kText.size()); }, "outside", {}, 1},
      {"a 2 GiB package described by the tail",
       [](testkit::Package& p) { p.blockLen = kMax - 11 - static_cast<int32_t>(kText.size()); }, "2 GiB", {}, 1},
      {"no signature", [](testkit::Package& p) { p.signature = false; }, "", {kMsgNotPackage}, 1},
      {"count of zero", [](testkit::Package& p) { p.count = 0; }, "", {kMsgDone}, 1},
      {"negative count", [](testkit::Package& p) { p.count = -7; }, "", {kMsgDone}, 1},
      {"count smaller than the entries", [](testkit::Package& p) { p.count = 1; }, "", {kMsgDone}, 2},
      {"no folder text: the names are not below the temporary folder",
       [](testkit::Package& p) { p.folderText.clear(); }, "Unsafe file name", {}, 1},
      {"negative folder-text length counts as none",
       [](testkit::Package& p) { p.folderText.clear(); p.textLen = -8; }, "Unsafe file name", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hostile::Scene scene;
    testkit::Package p = ThreeFiles();
    c.damage(p);
    p.WriteTo(scene.Package());
    const Outcome o = RunIn(scene);
    EXPECT_EQ(scene.ChangedOutside(), "");
    if (*c.words)
      EXPECT_NE(o.refusal.find(c.words), std::string::npos) << o.refusal;
    else
      EXPECT_EQ(o.refusal, "");
    EXPECT_EQ(o.boxes, c.boxes);
    EXPECT_EQ(hostile::CountItems(scene.Dest()), c.items);
    EXPECT_EQ(hostile::ReadBytes(scene.InDest("existing.txt")), "the user's file");
  }
}

// The largest package the layout allows, really there (a sparse file): its
// one entry is a short stream followed by zeros up to the end of the block.
TEST(HostileStructures, PackageOf2GiBMinusOneExtracts) {
  hostile::Scene scene;
  const std::string name = kBase + "\\big\\end.txt";
  const std::string stream = testkit::Compress("at the end of 2 GiB");
  const int64_t size = kMax;
  const int64_t entryBytes = size - 16 - static_cast<int64_t>(kText.size());  // all but K and the tail
  const int64_t c = entryBytes - 8 - static_cast<int64_t>(name.size());
  WriteSparsePackage(scene.Package(), Le32(1) + Le32(static_cast<int32_t>(c)) + Le32(static_cast<int32_t>(name.size())) +
                     name + stream, size, kText);
  const Outcome o = RunIn(scene);
  EXPECT_EQ(o.refusal, "");
  EXPECT_EQ(o.boxes, std::vector<std::string>{kMsgDone});
  EXPECT_EQ(hostile::ReadBytes(scene.InDest("big\\end.txt")), "at the end of 2 GiB");
  EXPECT_EQ(scene.ChangedOutside(), "");
}

// A folder text or a stored name that claims almost 2 GiB, in a file that
// really is that large: refused, not read into memory (a 32-bit program could
// not even hold it).
TEST(HostileStructures, TextsClaiming2GiBAreRefusedUnread) {
  const int64_t size = kMax;
  struct Case { const char* what; bool nameClaims; const char* words; } cases[] = {
      {"folder text", false, "folder text"},
      {"stored name", true, "entry 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hostile::Scene scene;
    if (c.nameClaims) {
      // One entry whose name fills the block: the empty stream comes last.
      const int64_t entryBytes = size - 16 - static_cast<int64_t>(kText.size());
      const int64_t l = entryBytes - 8 - 8;
      WriteSparsePackage(scene.Package(), Le32(1) + Le32(8) + Le32(static_cast<int32_t>(l)) + kBase + "\\x",
                         size, kText);
    } else {
      // No entries; the text is a hole of 2 GiB that starts with the folders.
      const std::string text = kText;
      const int64_t n = size - 12 - 4;
      const std::string path = scene.Package();
      testkit::WriteFile(path, "MZ" + Le32(0) + Le32(4) + text);
      std::filesystem::resize_file(path, static_cast<uintmax_t>(2 + 8 + n));
      std::ofstream f(path, std::ios::binary | std::ios::app);
      const std::string end = Le32(static_cast<int32_t>(n)) + std::string("\x95\x24\x9A\x50", 4);
      f.write(end.data(), static_cast<std::streamsize>(end.size()));
    }
    const Outcome o = RunIn(scene);
    EXPECT_NE(o.refusal.find(c.words), std::string::npos) << o.refusal;
    EXPECT_TRUE(o.boxes.empty());
    EXPECT_EQ(hostile::CountItems(scene.Dest()), 1u);
    EXPECT_EQ(scene.ChangedOutside(), "");
  }
}
