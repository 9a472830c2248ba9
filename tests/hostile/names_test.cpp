// Stored names that try to leave the chosen folder or confuse Windows, end to
// end: a whole package, a real extraction, and the tree around the destination
// compared before and after. Each package has a good entry before and after
// the hostile one, so a refusal visibly writes nothing at all.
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
std::string In(const std::string& relative) { return kBase + "\\" + relative; }

// An entry's content names it, so a file shows which entry wrote it.
std::string Content(size_t index) { return "entry " + std::to_string(index + 1); }

struct NameCase {
  const char* what;
  std::vector<std::string> names;  // stored names in package order
  // Refused: the engine names this stored name and writes nothing.
  std::string refused;
  // Otherwise: files expected below the destination (relative, content) and
  // the number of items there, the user's existing.txt included.
  std::vector<std::pair<std::string, std::string>> files;
  size_t items = 0;
  std::deque<int> answers;  // to the overwrite questions
  size_t questions = 0;
  unsigned codePage = 0;    // 0: the default
};

// A refusal between two good entries.
NameCase Refused(const char* what, const std::string& name, unsigned codePage = 0) {
  NameCase c;
  c.what = what;
  c.names = {In("first.txt"), name, In("last.txt")};
  c.refused = name;
  c.codePage = codePage;
  return c;
}

#ifdef _WIN32
constexpr bool kCaseSensitive = false;
#else
constexpr bool kCaseSensitive = true;
#endif

std::vector<NameCase> Cases() {
  std::vector<NameCase> cases = {
      Refused("parent part", In("..\\victim.txt")),
      Refused("parent part further down", In("sub\\..\\..\\victim.txt")),
      Refused("name ending in a parent part", In("sub\\..")),
      Refused("current-folder part", In(".\\esc")),
      Refused("drive-relative stored name", "C:esc"),
      Refused("drive-relative part", In("C:esc")),
      Refused("UNC stored name", "\\\\server\\share\\esc"),
      Refused("UNC below the base", In("\\\\server\\share\\esc")),
      Refused("long-path prefix", "\\\\?\\C:\\esc"),
      Refused("long-path prefix below the base", In("\\\\?\\C:\\esc")),
      Refused("device namespace", "\\\\.\\esc"),
      Refused("device namespace below the base", In("\\\\.\\CON")),
      Refused("alternate data stream", In("a:b")),
      Refused("default data stream", In("f::$DATA")),
      Refused("stream on a folder", In("sub:s\\esc")),
      Refused("device", In("CON")),
      Refused("device with an extension", In("nul.txt")),
      Refused("device with an extension in a folder", In("sub\\Com1.log")),
      Refused("device with two extensions", In("aux.tar.gz")),
      Refused("device as a folder", In("lpt9\\esc.txt")),
      Refused("device with spaces before the extension", In("nul .txt")),
      Refused("device with a trailing space in a folder", In("PRN \\esc")),
      Refused("console input", In("CONIN$")),
      Refused("console output with an extension", In("conout$.log")),
      Refused("port with a superscript digit (code page 1252)", In("COM\xB9.txt"), 1252),
      Refused("trailing dot", In("esc.")),
      Refused("trailing space", In("esc ")),
      Refused("folder with a trailing dot", In("dir.\\esc")),
      Refused("folder with a trailing space", In("dir \\esc")),
      Refused("dots and spaces", In("esc. .")),
      Refused("prefix of the base folder", "C:\\src\\pk"),
      Refused("base folder with a letter more", "C:\\src\\pkgx\\esc"),
      Refused("the base folder itself", kBase),
      Refused("empty relative part", kBase + "\\"),
      Refused("empty part inside", In("a\\\\esc")),
      Refused("base folder in another case", "c:\\SRC\\pkg\\esc"),
      Refused("forward slash", In("a/esc")),
      Refused("forward-slash climb", In("../esc")),
      Refused("POSIX absolute path", "/tmp/esc"),
      Refused("control byte", In("esc\x01")),
      Refused("another drive", "D:\\elsewhere\\esc"),
  };

  // Handled as the engine handles any name: nothing outside changes.
  NameCase c;
  c.what = "name differing only in case, replaced";
  c.names = {In("Readme.txt"), In("README.TXT")};
  c.answers = {os::kIdYes};
  if (kCaseSensitive) {
    c.files = {{"Readme.txt", Content(0)}, {"README.TXT", Content(1)}};
    c.items = 3;
  } else {
    // The second is an existing file: asked, answered Yes.
    c.files = {{"Readme.txt", Content(1)}};
    c.items = 2;
    c.questions = 1;
  }
  cases.push_back(c);

  c.what = "name differing only in case, kept";
  c.answers = {os::kIdNo};
  if (!kCaseSensitive) c.files = {{"readme.TXT", Content(0)}};
  cases.push_back(c);

  c = NameCase();
  c.what = "the user's own file, kept";
  c.names = {In("first.txt"), In("existing.txt")};
  c.answers = {os::kIdNo};
  c.files = {{"first.txt", Content(0)}, {"existing.txt", "the user's file"}};
  c.items = 2;
  c.questions = 1;
  cases.push_back(c);

  c = NameCase();
  c.what = "names close to devices";
  c.names = {In("console.txt"), In("COM10"), In("nul0"), In("LPT"), In("con-x\\auxiliary")};
  c.files = {{"console.txt", Content(0)}, {"COM10", Content(1)}, {"nul0", Content(2)},
             {"LPT", Content(3)}, {"con-x\\auxiliary", Content(4)}};
  c.items = 7;
  cases.push_back(c);

  c = NameCase();
  c.what = "dots that do not climb";
  c.names = {In("..foo"), In("a..b\\.x")};
  c.files = {{"..foo", Content(0)}, {"a..b\\.x", Content(1)}};
  c.items = 4;
  cases.push_back(c);

  c = NameCase();
  c.what = "0x5C as the second byte of a character";
  c.names = {In("\x95\x5C\\x.txt")};
  c.files = {{"\x95\x5C\\x.txt", Content(0)}};
  c.items = 3;
  cases.push_back(c);

  c = NameCase();
  c.what = "a NUL ends the name before its climbing rest";
  c.names = {In("n.txt") + std::string("\0..\\..\\esc", 10)};
  c.files = {{"n.txt", Content(0)}};
  c.items = 2;
  cases.push_back(c);
  return cases;
}

}  // namespace

TEST(HostileNames, NothingOutsideTheFolderChanges) {
  for (const NameCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    os::SetCodePage(c.codePage);
    hostile::Scene scene;
    testkit::Package p;
    p.folderText = "C:\\proposed;" + kBase;
    for (size_t i = 0; i < c.names.size(); ++i) p.entries.push_back({c.names[i], testkit::Compress(Content(i)), {}, {}});
    p.WriteTo(scene.Package());
    scene.Freeze();
    fuzzkit::GuardWritesTo(scene.Dest());

    testkit::ScriptedBoxes boxes;
    boxes.answers = c.answers;
    std::string refusal;
    try {
      TExtractor e(scene.Package(), &boxes);
      e.FDestDir = scene.Dest();
      e.Execute();
    } catch (const EBadPackage& err) {
      refusal = err.what();
    } catch (const EError& err) {
      ADD_FAILURE() << "unexpected error: " << err.what();
    }
    fuzzkit::GuardWritesTo(std::string());
    os::SetCodePage(0);

    EXPECT_EQ(scene.ChangedOutside(), "");
    if (!c.refused.empty()) {
      EXPECT_EQ(refusal.rfind("Unsafe file name in package: " + c.refused + " (", 0), 0u) << refusal;
      EXPECT_TRUE(boxes.shown.empty());
      EXPECT_EQ(hostile::CountItems(scene.Dest()), 1u);
      EXPECT_EQ(hostile::ReadBytes(scene.InDest("existing.txt")), "the user's file");
      continue;
    }
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(boxes.shown.size(), c.questions + 1);
    EXPECT_EQ(boxes.shown.back().text, kMsgDone);
    for (const auto& [relative, content] : c.files) EXPECT_EQ(hostile::ReadBytes(scene.InDest(relative)), content) << relative;
    EXPECT_EQ(hostile::CountItems(scene.Dest()), c.items);
  }
}
