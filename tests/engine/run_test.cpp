// Extraction runs: what is written, which boxes are shown, what is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/extractor.h"
#include "engine/messages.h"
#include "support/package_writer.h"
#include "support/test_support.h"
#include "util/errors.h"

using namespace vondrel;
using testkit::Package;
using testkit::ScriptedBoxes;
using testkit::TempDir;

namespace {
const std::string kBase = "C:\\Users\\packer\\\xD7\xCA\xC1\xCF";  // C:\Users\packer\资料
const std::string kZhName = "\xD6\xD0\xCE\xC4\xC3\xFB.txt";       // 中文名.txt

// A package in a scratch folder, extracted into its "out" subfolder.
struct PackageRun {
  TempDir t;
  ScriptedBoxes boxes;
  std::unique_ptr<TExtractor> e;
  std::vector<std::pair<std::string, int32_t>> progress;

  explicit PackageRun(const Package& p) {
    p.WriteTo(t / "pkg.exe");
    e = std::make_unique<TExtractor>(t / "pkg.exe", &boxes);
    e->FDestDir = t / "out";
    e->FOnProgress = [this](const std::string& name, int32_t index) { progress.emplace_back(name, index); };
  }
  std::string Out(const std::string& rel) const { return t / ("out/" + rel); }
  std::vector<std::string> Tree() const { return testkit::ListTree(t.Path()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> v;
    for (const auto& b : boxes.shown) v.push_back(b.text);
    return v;
  }
};

Package Sample() {
  Package p;
  p.folderText = "C:\\Program Files\\Demo;" + kBase;
  p.File(kBase, "readme.txt", "hello\r\n")
      .File(kBase, "sub\\deep\\er\\" + kZhName, "\xC4\xDA\xC8\xDD")
      .File(kBase, "empty.dat", "")
      .File(kBase, "sub\\big.bin", std::string(300000, 'q'));
  return p;
}

std::string Question(const std::string& name) { return kMsgExistsBefore + name + kMsgExistsAfter; }
}  // namespace

TEST(Run, ExtractsEveryEntryByteForByte) {
  PackageRun r(Sample());
  r.e->Execute();
  EXPECT_EQ(testkit::ReadFile(r.Out("readme.txt")), "hello\r\n");
  EXPECT_EQ(testkit::ReadFile(r.Out("sub/deep/er/" + kZhName)), "\xC4\xDA\xC8\xDD");
  EXPECT_EQ(testkit::ReadFile(r.Out("empty.dat")), "");
  EXPECT_EQ(testkit::ReadFile(r.Out("sub/big.bin")), std::string(300000, 'q'));
  ASSERT_EQ(r.boxes.shown.size(), 1u);
  EXPECT_EQ(r.boxes.shown[0].text, kMsgDone);
  EXPECT_EQ(r.boxes.shown[0].caption, kAppTitle);
  EXPECT_EQ(r.boxes.shown[0].flags, 0x40u);
  using P = std::pair<std::string, int32_t>;
  EXPECT_EQ(r.progress, (std::vector<P>{{"readme.txt", 1}, {kZhName, 2}, {"empty.dat", 3}, {"big.bin", 4}}));
  // Nothing but the files and their folders: no temporary files are left.
  EXPECT_EQ(r.Tree().size(), 9u);
}

TEST(Run, NotAPackageShowsOnlyItsMessage) {
  Package p = Sample();
  p.signature = false;
  PackageRun r(p);
  r.e->Execute();
  EXPECT_EQ(r.Texts(), std::vector<std::string>{kMsgNotPackage});
  EXPECT_EQ(r.boxes.shown[0].flags, 0x40u);
  EXPECT_EQ(r.Tree(), std::vector<std::string>{"pkg.exe"});
}

TEST(Run, EmptyPackageFinishesAtOnce) {
  Package p;
  p.folderText = "C:\\d;C:\\b";
  PackageRun r(p);
  r.e->Execute();
  EXPECT_EQ(r.Texts(), std::vector<std::string>{kMsgDone});
  EXPECT_TRUE(r.progress.empty());
  EXPECT_EQ(r.Tree(), std::vector<std::string>{"pkg.exe"});
}

TEST(Run, CountSmallerThanTheEntriesExtractsOnlyThatMany) {
  Package p = Sample();
  p.count = 2;
  PackageRun r(p);
  r.e->Execute();
  EXPECT_EQ(r.progress.size(), 2u);
  EXPECT_FALSE(testkit::PathExists(r.Out("empty.dat")));
}

TEST(Run, ProgressIsOptional) {
  PackageRun r(Sample());
  r.e->FOnProgress = nullptr;
  EXPECT_NO_THROW(r.e->Execute());
  EXPECT_TRUE(testkit::PathExists(r.Out("sub/big.bin")));
}

TEST(Run, ExistingFilesAreAskedAboutUnlessOverwriteIsOn) {
  struct Case { bool overwrite; std::deque<int> answers; std::string want; size_t questions; } cases[] = {
      {false, {os::kIdYes}, "hello\r\n", 1},
      {false, {os::kIdNo}, "old", 1},
      {true, {}, "hello\r\n", 0},
  };
  for (const auto& c : cases) {
    PackageRun r(Sample());
    os::CreateDir(r.t / "out");
    testkit::WriteFile(r.Out("readme.txt"), "old");
    r.e->FOverwrite = c.overwrite;
    r.boxes.answers = c.answers;
    r.e->Execute();
    EXPECT_EQ(testkit::ReadFile(r.Out("readme.txt")), c.want);
    std::vector<std::string> want;
    if (c.questions) want.push_back(Question("readme.txt"));
    want.push_back(kMsgDone);
    EXPECT_EQ(r.Texts(), want);
    if (c.questions) {
      EXPECT_EQ(r.boxes.shown[0].flags, 0x24u);
    }
    // The question comes after that entry's progress event.
    EXPECT_EQ(r.progress.size(), 4u);
  }
}

TEST(Run, OverwriteIsReadAfterEachProgressEvent) {
  PackageRun r(Sample());
  os::CreateDir(r.t / "out");
  testkit::WriteFile(r.Out("readme.txt"), "old1");
  testkit::WriteFile(r.Out("empty.dat"), "old3");
  // Ticked while entry 1 is reported: it already decides entry 1, and every later one.
  r.e->FOnProgress = [&](const std::string&, int32_t index) {
    if (index == 1) r.e->FOverwrite = true;
  };
  r.e->Execute();
  EXPECT_EQ(testkit::ReadFile(r.Out("readme.txt")), "hello\r\n");
  EXPECT_EQ(testkit::ReadFile(r.Out("empty.dat")), "");
  EXPECT_EQ(r.Texts(), std::vector<std::string>{kMsgDone});
}

TEST(Run, StopRequestEndsAfterTheCurrentEntry) {
  PackageRun r(Sample());
  r.e->FOnProgress = [&](const std::string&, int32_t index) { r.e->FStop = index == 2; };
  r.e->Execute();
  EXPECT_TRUE(testkit::PathExists(r.Out("sub/deep/er/" + kZhName)));
  EXPECT_FALSE(testkit::PathExists(r.Out("empty.dat")));
  EXPECT_EQ(r.Texts(), std::vector<std::string>{kMsgDone});
}

TEST(Run, RejectedStreamInTheThirdEntryKeepsTheFirstTwoAndRaises) {
  Package p = Sample();
  p.entries[2].stream.back() ^= 0x55;  // Adler-32 no longer matches
  PackageRun r(p);
  os::CreateDir(r.t / "out");
  testkit::WriteFile(r.Out("empty.dat"), "precious");
  r.e->FOverwrite = true;
  try {
    r.e->Execute();
    FAIL() << "no error";
  } catch (const EZlibError& e) {
    EXPECT_STREQ(e.what(), "error");
  }
  EXPECT_TRUE(r.Texts().empty());
  EXPECT_EQ(testkit::ReadFile(r.Out("readme.txt")), "hello\r\n");
  EXPECT_EQ(testkit::ReadFile(r.Out("empty.dat")), "precious");  // never damaged
  EXPECT_EQ(r.progress.size(), 2u);
  EXPECT_EQ(r.Tree().size(), 8u) << "a temporary file was left behind";
}

TEST(Run, TruncatedStreamIsRefusedAndLosesNothing) {
  // Cut short in the small (read-ahead) path and in the large (streamed) path.
  for (size_t size : {size_t(5000), size_t(9) << 20}) {
    Package p;
    p.folderText = "C:\\d;" + kBase;
    p.File(kBase, "first.txt", "ok").File(kBase, "t.txt", std::string(size, 'a'));
    std::string& s = p.entries[1].stream;
    s.resize(s.size() - 4);  // the Adler-32 is missing
    PackageRun r(p);
    os::CreateDir(r.t / "out");
    testkit::WriteFile(r.Out("t.txt"), "precious");
    r.e->FOverwrite = true;
    try {
      r.e->Execute();
      ADD_FAILURE() << "no error";
    } catch (const EBadPackage& e) {
      EXPECT_EQ(std::string(e.what()), "Damaged package: entry 2 is cut short: " + kBase + "\\t.txt");
    }
    EXPECT_EQ(testkit::ReadFile(r.Out("t.txt")), "precious");
    EXPECT_EQ(testkit::ReadFile(r.Out("first.txt")), "ok");
    EXPECT_TRUE(r.Texts().empty());
    EXPECT_EQ(r.Tree().size(), 4u) << "a temporary file was left behind";
  }
}

TEST(Run, BytesAfterTheStreamAreIgnored) {
  Package p;
  p.folderText = "C:\\d;" + kBase;
  p.File(kBase, "t.txt", "content");
  p.entries[0].stream += "junk after the end";
  PackageRun r(p);
  r.e->Execute();
  EXPECT_EQ(testkit::ReadFile(r.Out("t.txt")), "content");
}

TEST(Run, TargetsThatCannotBeReplacedRaiseCannotCreate) {
  // A folder where the file should go, and a read-only file.
  for (bool readOnly : {false, true}) {
    Package p;
    p.folderText = "C:\\d;" + kBase;
    p.File(kBase, "a.txt", "new").File(kBase, "b.txt", "later");
    PackageRun r(p);
    r.e->FOverwrite = true;
    os::CreateDir(r.t / "out");
    if (readOnly) {
      testkit::WriteFile(r.Out("a.txt"), "old");
      std::filesystem::permissions(r.Out("a.txt"), std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    } else {
      os::CreateDir(r.Out("a.txt"));
    }
    try {
      r.e->Execute();
      FAIL() << "no error";
    } catch (const ECreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + r.Out("a.txt"));
    }
    if (readOnly) {
      EXPECT_EQ(testkit::ReadFile(r.Out("a.txt")), "old");
    }
    EXPECT_FALSE(testkit::PathExists(r.Out("b.txt")));
    EXPECT_EQ(r.Tree().size(), 3u);
  }
}

TEST(Run, ManyAndLargeEntriesComeOutInOrderWithinBoundedMemory) {
  // More than the read-ahead may hold, with entries too large to hold whole
  // in between (one of them damaged at its end).
  Package p;
  p.folderText = "C:\\d;" + kBase;
  std::vector<std::string> contents;
  for (int i = 0; i < 24; ++i) {
    std::string c((i % 6 == 3) ? (6 << 20) + i : (1 << 20) + i, static_cast<char>('a' + i));
    for (size_t k = 0; k < c.size(); k += 4093) c[k] = static_cast<char>(k * 7 + i);
    p.entries.push_back({kBase + "\\f" + std::to_string(i), testkit::Compress(c, 1), {}, {}});
    contents.push_back(std::move(c));
  }
  p.entries[15].stream.back() ^= 1;  // a large one: its Adler-32 fails
  PackageRun r(p);
  EXPECT_THROW(r.e->Execute(), EZlibError);
  ASSERT_EQ(r.progress.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(r.progress[i].second, i + 1);
    EXPECT_TRUE(testkit::ReadFile(r.Out("f" + std::to_string(i))) == contents[i]) << i;
  }
  EXPECT_FALSE(testkit::PathExists(r.Out("f15")));
  EXPECT_EQ(r.Tree().size(), 17u) << "a temporary file was left behind";
}
