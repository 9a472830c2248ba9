// A destination plus stored name longer than the classic 260-character limit
// extracts like any other: folders made, files written, existing files asked
// about and replaced or kept, no temporary file left.
#include <gtest/gtest.h>

#include "engine/extractor.h"
#include "engine/messages.h"
#include "fs_guard.h"
#include "scene.h"
#include "support/package_writer.h"
#include "util/errors.h"

using namespace vondrel;

namespace {

const std::string kBase = "C:\\src\\pkg";
const std::string kZh = "\xD6\xD0\xCE\xC4\xC4\xBF\xC2\xBC";  // 中文目录

// count folder parts of `width` characters each, joined by backslashes.
std::string Deep(int count, size_t width, char fill) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(width - 1, fill) + static_cast<char>('0' + i % 10) + "\\";
  return out;
}

}  // namespace

TEST(HostileLongPaths, ExtractBeyondTheClassicLimit) {
  struct Case {
    const char* what;
    std::string destTail;   // below the scene's dest folder (created by the run)
    std::string relative;   // below the base folder
  } cases[] = {
      {"just past 260", "", Deep(2, 100, 'a') + std::string(100, 'f') + ".txt"},
      {"deep folders", "", Deep(12, 60, 'b') + "file.bin"},
      {"long destination, short name", Deep(5, 80, 'd'), "short.txt"},
      {"Chinese folders and a 0x5C second byte", "", Deep(3, 90, 'c') + kZh + "\\" + kZh + "\x95\x5C\\" + kZh + ".txt"},
      {"about 1500 characters", Deep(6, 100, 'e'), Deep(8, 110, 'g') + "end.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hostile::Scene scene;
    const std::string dest =
        c.destTail.empty() ? scene.Dest() : scene.InDest(c.destTail.substr(0, c.destTail.size() - 1));
    ASSERT_GT(dest.size() + 1 + c.relative.size(), 260u);

    testkit::Package p;
    p.folderText = "C:\\proposed;" + kBase;
    p.File(kBase, c.relative, "first run").File(kBase, "near.txt", "near");

    // Three runs: the later ones find both files there and are asked about them;
    // the long one is replaced the second time and kept the third.
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      if (run > 0) p.entries[0].stream = testkit::Compress("run " + std::to_string(run));
      p.WriteTo(scene.Package());
      scene.Freeze();
      testkit::ScriptedBoxes boxes;
      boxes.answers = {run == 2 ? os::kIdNo : os::kIdYes, os::kIdYes};
      fuzzkit::GuardWritesTo(scene.Dest());
      try {
        TExtractor e(scene.Package(), &boxes);
        e.FDestDir = dest;
        e.Execute();
      } catch (const EError& err) {
        ADD_FAILURE() << err.what();
      }
      fuzzkit::GuardWritesTo(std::string());
      ASSERT_FALSE(boxes.shown.empty());
      EXPECT_EQ(boxes.shown.back().text, kMsgDone);
      EXPECT_EQ(boxes.shown.size(), run == 0 ? 1u : 3u);
      EXPECT_EQ(hostile::ReadBytes(hostile::Below(dest, c.relative)), run == 0 ? "first run" : "run 1");
      EXPECT_EQ(hostile::ReadBytes(hostile::Below(dest, "near.txt")), "near");
      EXPECT_EQ(scene.ChangedOutside(), "");
    }
    // Nothing but the two files and the user's existing.txt: no temporary file anywhere.
    EXPECT_EQ(hostile::CountFiles(scene.Dest()), 3u);
    hostile::RemoveTree(scene.Dest());  // the classic limit would stop the scene's own clean-up
  }
}
