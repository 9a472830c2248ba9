// Targets that cannot be replaced: a read-only file, and on Windows a file
// another process holds open without sharing deletion or writing (the test's
// own handle counts as another process's). The run stops with "Cannot create
// file <target>", the file is unchanged, nothing after it is written and no
// temporary file is left. POSIX has no such locks, so those rows are Windows
// only.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/extractor.h"
#include "engine/messages.h"
#include "fs_guard.h"
#include "scene.h"
#include "support/package_writer.h"
#include "util/errors.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace vondrel;

namespace {

const std::string kBase = "C:\\src\\pkg";

enum class Hold { ReadOnly, Locked };

// Keeps the target unreplaceable while it lives.
class Holder {
 public:
  Holder(Hold how, const std::string& path) : path_(path) {
    if (how == Hold::ReadOnly) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    } else {
#ifdef _WIN32
      handle_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#endif
    }
  }
  ~Holder() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#endif
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
  }

 private:
  std::string path_;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace

TEST(HostileTargets, HeldFilesAreNeverReplaced) {
  struct Case {
    const char* what;
    Hold hold;
    bool overwrite;
    int answer;       // to the question, when asked
    bool fails;       // false: answered No, the run goes on
  } cases[] = {
      {"read-only, asked and answered Yes", Hold::ReadOnly, false, os::kIdYes, true},
#ifdef _WIN32
      {"locked, overwrite on", Hold::Locked, true, os::kIdYes, true},
      {"locked, asked and answered Yes", Hold::Locked, false, os::kIdYes, true},
      {"locked, asked and answered No", Hold::Locked, false, os::kIdNo, false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hostile::Scene scene;
    testkit::Package p;
    p.folderText = "C:\\proposed;" + kBase;
    p.File(kBase, "before.txt", "b").File(kBase, "existing.txt", "new content").File(kBase, "after.txt", "a");
    p.WriteTo(scene.Package());
    scene.Freeze();
    const std::string target = scene.InDest("existing.txt");

    testkit::ScriptedBoxes boxes;
    boxes.answers = {c.answer};
    std::string error;
    {
      Holder hold(c.hold, target);
      fuzzkit::GuardWritesTo(scene.Dest());
      try {
        TExtractor e(scene.Package(), &boxes);
        e.FDestDir = scene.Dest();
        e.FOverwrite = c.overwrite;
        e.Execute();
      } catch (const EError& err) {
        error = err.what();
      }
      fuzzkit::GuardWritesTo(std::string());
    }
    EXPECT_EQ(error, c.fails ? "Cannot create file " + target : "");
    EXPECT_EQ(hostile::ReadBytes(target), "the user's file");
    EXPECT_EQ(testkit::PathExists(scene.InDest("after.txt")), !c.fails);
    EXPECT_EQ(hostile::CountFiles(scene.Dest()), c.fails ? 2u : 3u) << "a temporary file was left";
    // The question when overwriting is off, then "解包完成!" only when the run went on.
    ASSERT_EQ(boxes.shown.size(), (c.overwrite ? 0u : 1u) + (c.fails ? 0u : 1u));
    if (!c.fails) {
      EXPECT_EQ(boxes.shown.back().text, kMsgDone);
    }
    EXPECT_EQ(scene.ChangedOutside(), "");
  }
}
