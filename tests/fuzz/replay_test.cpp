// Replays the fuzzer's seeds and every input that once broke a rule through
// the same end-to-end run as the fuzz target, in the normal suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fs_guard.h"
#include "harness.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(folder))
    if (item.is_regular_file() && item.path().filename().string()[0] != '.' &&
        item.path().filename() != "README.md")
      files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void ReplayAll(const char* folder) {
  const auto files = FilesIn(fs::path(VONDREL_FUZZ_DIR) / folder);
  if (files.empty()) GTEST_SKIP() << "nothing in " << folder;
  testkit::TempDir sandbox;
  fuzzkit::GuardWritesTo(fuzzkit::OutFolder(sandbox.Path()));
  for (const auto& file : files) {
    const std::string bytes = Bytes(file);
    EXPECT_EQ(fuzzkit::ExtractInSandbox(sandbox.Path(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size()),
              "")
        << file.filename().string();
  }
  fuzzkit::GuardWritesTo(std::string());
}

}  // namespace

TEST(FuzzReplay, Seeds) {
  ASSERT_FALSE(FilesIn(fs::path(VONDREL_FUZZ_DIR) / "seeds").empty());
  ReplayAll("seeds");
}

TEST(FuzzReplay, FormerCrashes) { ReplayAll("regressions"); }

#ifndef _WIN32
// The tripwire itself: a write outside the allowed folder stops the program.
TEST(FuzzReplay, TripwireStopsAWriteOutsideTheFolder) {
  testkit::TempDir dir;
  const std::string outside = dir.Path() + "/beside";
  EXPECT_DEATH(
      {
        fuzzkit::GuardWritesTo(fuzzkit::OutFolder(dir.Path()));
        ::mkdir(outside.c_str(), 0777);
      },
      "fs guard: mkdir outside");
}
#endif
