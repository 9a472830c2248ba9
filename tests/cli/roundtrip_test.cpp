// A real tree nobody here wrote (part of /usr/include) plus Chinese names,
// packed and extracted byte for byte: in process, and by the built program.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/name_map.h"
#include "cli_test_util.h"
#include "os/fs_walk.h"
#include "os/os.h"
#include "support/test_support.h"

namespace {

std::string IncludeRoot() {
#ifdef _WIN32
  return "Z:\\usr\\include\\linux";  // the Unix root under Wine
#else
  return "/usr/include/linux";
#endif
}

// Copies up to limit files of the real tree, in a stable order.
size_t CopyPart(const std::string& from, const std::string& to, size_t limit) {
  std::vector<std::string> files;
  for (const auto& item : os::WalkTree(from))
    if (item.kind == os::TTreeKind::File) files.push_back(item.relative);
  std::sort(files.begin(), files.end());
  if (files.size() > limit) files.resize(limit);
  for (auto f : files) {
    const std::string content = clitest::ReadBytes(from + os::kPathSep + f);
    std::replace(f.begin(), f.end(), '/', os::kPathSep);
    const std::string target = to + os::kPathSep + f;
    clitest::MakeDirs(target.substr(0, target.rfind(os::kPathSep)));
    clitest::WriteBytes(target, content);
  }
  return files.size();
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    const uint32_t attrs = os::FileAttributes(IncludeRoot());
    if (attrs == os::kInvalidAttributes || !(attrs & os::kDirectoryAttribute))
      GTEST_SKIP() << "no " << IncludeRoot() << " here";
    copied_ = CopyPart(IncludeRoot(), tmp / "src" + os::kPathSep + "linux", 300);
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    clitest::WriteTree(tmp / "src", {{"中文目录/说明文件.txt", "第一行\n第二行\n"},
                                     {"中文目录/嵌套/数据.bin", all + all},
                                     {"中文目录/嵌套/空.txt", ""},
                                     {"文档.md", "# 标题\n"}});
    ASSERT_EQ(clitest::RunTool({"pack", tmp / "src", "-o", tmp / "pkg.exe", "--stub", clitest::WriteStub(tmp.Path())})
                  .status,
              0);
  }
  testkit::TempDir tmp;
  size_t copied_ = 0;
};

TEST_F(RoundTrip, InProcess) {
  EXPECT_GE(copied_, 200u);
  const auto t = clitest::RunTool({"test", tmp / "pkg.exe"});
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  EXPECT_NE(t.out.find("OK: " + std::to_string(copied_ + 4) + " entries"), std::string::npos) << t.out;
  const auto r = clitest::RunTool({"extract", tmp / "pkg.exe", "-d", tmp / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(clitest::ReadTree(tmp / "src") == clitest::ReadTree(tmp / "out"));
}

TEST_F(RoundTrip, ByTheProgram) {
  const auto r = clitest::RunProgram({"extract", tmp / "pkg.exe", "-d", tmp / "out2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Extracted " + std::to_string(copied_ + 4) + " files"), std::string::npos) << r.out;
  EXPECT_TRUE(clitest::ReadTree(tmp / "src") == clitest::ReadTree(tmp / "out2"));
}

}  // namespace
