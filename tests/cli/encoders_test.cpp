// Packages whose streams other zlib encoders wrote: the reader must not depend
// on our own compressor's choices.
#include <gtest/gtest.h>
#include <zlib.h>

#include "cli_test_util.h"
#include "support/package_writer.h"
#include "support/test_support.h"

namespace {

using clitest::Deflate;

TEST(OtherEncoders, ListedTestedAndExtracted) {
  const std::string content = clitest::ReadBytes(clitest::FixturePath("content.bin"));
  std::vector<std::pair<std::string, std::string>> streams;
  // Checked in: written by Python's zlib and by pigz (level 11 is zopfli).
  for (const char* f : {"python-level1.zz", "python-level9.zz", "pigz-1.zz", "pigz-11.zz"})
    streams.emplace_back(f, clitest::ReadBytes(clitest::FixturePath(f)));
  // Made now with zlib's other levels, strategies, windows and memory levels.
  struct Setting {
    const char* label;
    int level, strategy, windowBits, memLevel;
  };
  for (const Setting& s : std::vector<Setting>{{"stored", 0, Z_DEFAULT_STRATEGY, 15, 8},
                                               {"level1", 1, Z_DEFAULT_STRATEGY, 15, 8},
                                               {"level6", 6, Z_DEFAULT_STRATEGY, 15, 8},
                                               {"filtered", 9, Z_FILTERED, 15, 8},
                                               {"huffman", 9, Z_HUFFMAN_ONLY, 15, 8},
                                               {"rle", 9, Z_RLE, 15, 8},
                                               {"fixed", 9, Z_FIXED, 15, 8},
                                               {"window512", 9, Z_DEFAULT_STRATEGY, 9, 8},
                                               {"window4k", 6, Z_DEFAULT_STRATEGY, 12, 1},
                                               {"memlevel9", 9, Z_DEFAULT_STRATEGY, 15, 9}})
    streams.emplace_back(s.label, Deflate(content, s.level, s.strategy, s.windowBits, s.memLevel));

  testkit::Package p;
  p.folderText = "C:\\enc;C:\\enc";
  std::map<std::string, std::string> expected;
  for (const auto& s : streams) {
    testkit::Entry e;
    e.name = "C:\\enc\\" + s.first;
    e.stream = s.second;
    p.entries.push_back(e);
    expected[s.first] = content;
  }
  testkit::TempDir tmp;
  const std::string pkg = p.WriteTo(tmp / "p.exe");

  auto r = clitest::RunTool({"list", "--json", pkg});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"count\": " + std::to_string(streams.size())), std::string::npos) << r.out;
  r = clitest::RunTool({"test", pkg});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = clitest::RunTool({"extract", pkg, "-d", tmp / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(clitest::ReadTree(tmp / "out"), expected);
}

}  // namespace
