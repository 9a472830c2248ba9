// Running out of disk: a full file system and an entry that expands without
// end. The run stops with "Stream write error", every file the user had is
// intact, no temporary file is left, and memory stays bounded while a bomb
// inflates. These need the small file system that small-fs.sh mounts (root
// only); they skip without it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/extractor.h"
#include "os/fs_walk.h"
#include "fs_guard.h"
#include "scene.h"
#include "support/package_writer.h"
#include "util/errors.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

using namespace vondrel;

namespace {

const std::string kBase = "C:\\src\\pkg";

// The small file system's folder, or empty when there is none.
std::string SmallFs() {
  const char* dir = std::getenv("VONDREL_SMALL_FS");
  if (!dir || !*dir) return std::string();
  std::string d = dir;
  for (auto& c : d)
    if (c == '/' || c == '\\') c = os::kPathSep;
  return os::FileExists(d + os::kPathSep + ".small-fs") ? d : std::string();
}

#define REQUIRE_SMALL_FS(dir)                                                           \
  const std::string dir = SmallFs();                                                    \
  if (dir.empty()) GTEST_SKIP() << "no small file system (mounting a tmpfs needs root)"

uint64_t PeakMemory() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.PeakWorkingSetSize : 0;
#else
  rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<uint64_t>(u.ru_maxrss) * 1024;
#endif
}

// A zlib stream that never ends: a header, then the same self-contained
// deflate block of 1 MiB of zeros `mebibytes` times (a full flush makes each
// block stand alone, so copies of it follow one another).
std::string Bomb(int mebibytes) {
  z_stream z = {};
  deflateInit(&z, 9);
  const std::string zeros(1 << 20, '\0');
  std::string out[2];
  for (auto& piece : out) {
    char buf[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, Z_FULL_FLUSH);
      piece.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string stream = out[0];
  for (int i = 1; i < mebibytes; ++i) stream += out[1];
  return stream;
}

// A destination on the small file system, emptied when done.
struct SmallDest {
  std::string path;
  explicit SmallDest(const std::string& fs) : path(fs + os::kPathSep + "dest") {
    hostile::RemoveTree(path);
    os::CreateDir(path);
  }
  ~SmallDest() { hostile::RemoveTree(path); }
  std::string In(const std::string& name) const { return path + os::kPathSep + name; }
};

// Fills the file system to the last byte, beside the destination.
void FillUp(const std::string& fs) {
  FILE* f = std::fopen((fs + os::kPathSep + "filler").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string chunk(1 << 16, 'f');
  while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

// Runs the package file at pkg into dest; returns the error's text.
std::string RunInto(const std::string& pkg, const std::string& dest, bool overwrite) {
  fuzzkit::GuardWritesTo(dest);
  std::string error;
  try {
    testkit::ScriptedBoxes boxes;
    TExtractor e(pkg, &boxes);
    e.FDestDir = dest;
    e.FOverwrite = overwrite;
    e.Execute();
  } catch (const EError& err) {
    error = err.what();
  }
  fuzzkit::GuardWritesTo(std::string());
  return error;
}

}  // namespace

TEST(HostileLimits, FullDiskKeepsEveryExistingFile) {
  REQUIRE_SMALL_FS(fs);
  struct Case {
    const char* what;
    bool fullAtStart;       // no byte free when the run starts
    bool bigExists;         // big.bin is a file of the user's
    bool overwrite;
    std::vector<std::string> after;  // files in the destination afterwards
  } cases[] = {
      {"a new file larger than the disk", false, false, false, {"keep.txt", "small.txt"}},
      {"replacing a file of the user's", false, true, true, {"big.bin", "keep.txt", "small.txt"}},
      {"disk full from the start", true, false, true, {"keep.txt"}},
  };
  testkit::Package full;
  full.folderText = "C:\\proposed;" + kBase;
  std::string big;
  for (int i = 0; big.size() < (24u << 20); ++i) big += "line " + std::to_string(i) + " of a file larger than the disk\n";
  full.File(kBase, "small.txt", "fits");
  full.entries.push_back({kBase + "\\big.bin", testkit::Compress(big, 1), {}, {}});
  full.File(kBase, "after.txt", "never reached");
  big.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir home;
    testkit::Package p = full;
    if (c.fullAtStart) p.entries.erase(p.entries.begin());
    p.WriteTo(home / "pkg.exe");

    SmallDest dest(fs);
    testkit::WriteFile(dest.In("keep.txt"), "the user's file");
    if (c.bigExists) testkit::WriteFile(dest.In("big.bin"), "the user's big.bin");
    if (c.fullAtStart) FillUp(fs);

    EXPECT_EQ(RunInto(home / "pkg.exe", dest.path, c.overwrite), "Stream write error");
    std::remove((fs + os::kPathSep + "filler").c_str());

    std::vector<std::string> names;
    for (const auto& item : os::WalkTree(dest.path)) names.push_back(item.relative);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.after) << "a temporary file was left, or an entry went on after the error";
    EXPECT_EQ(hostile::ReadBytes(dest.In("keep.txt")), "the user's file");
    if (c.bigExists) {
      EXPECT_EQ(hostile::ReadBytes(dest.In("big.bin")), "the user's big.bin");
    }
    if (!c.fullAtStart) {
      EXPECT_EQ(hostile::ReadBytes(dest.In("small.txt")), "fits");
    }
  }
}

// 1 GiB of zeros in about 1 MiB: inflated straight to the disk until it is
// full, never gathered in memory first.
TEST(HostileLimits, DeflateBombStopsAtTheFullDiskWithMemoryBounded) {
  REQUIRE_SMALL_FS(fs);
  testkit::TempDir home;
  testkit::Package p;
  p.folderText = "C:\\proposed;" + kBase;
  p.entries.push_back({kBase + "\\bomb.bin", Bomb(1024), {}, {}});
  p.File(kBase, "after.txt", "never reached");
  p.WriteTo(home / "pkg.exe");
  p.entries.clear();  // the stream's memory is the test's, not the run's

  SmallDest dest(fs);
  testkit::WriteFile(dest.In("bomb.bin"), "the user's bomb.bin");
  const uint64_t before = PeakMemory();
  ASSERT_GT(before, 0u) << "no measure of peak memory here";
  EXPECT_EQ(RunInto(home / "pkg.exe", dest.path, true), "Stream write error");
  const uint64_t after = PeakMemory();
  EXPECT_LT(after - before, 128u << 20) << "peak memory went from " << before << " to " << after;
  EXPECT_EQ(hostile::ReadBytes(dest.In("bomb.bin")), "the user's bomb.bin");
  EXPECT_EQ(hostile::CountFiles(dest.path), 1u) << "a temporary file was left, or the run went on";
}
