#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/package_writer.h"
#include "util/errors.h"
#include "util/inflate.h"

using namespace vondrel;

namespace {
TMemoryStream StreamOf(const std::string& bytes, bool atEnd = true) {
  TMemoryStream s;
  s.Write(bytes.data(), bytes.size());
  if (!atEnd) s.SetPosition(0);
  return s;
}

std::string Inflate(const std::string& compressed) {
  TMemoryStream in = StreamOf(compressed), out;
  InflateStream(in, out);
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  unsigned x = 12345;
  for (auto& c : s) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  return s;
}

// A file's bytes, or empty when the file is missing.
std::string Fixture(const std::string& name) {
  const std::string path = std::string(VONDREL_FIXTURES) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string();
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}
}  // namespace

TEST(Inflate, RoundTripsWhatZlibWrote) {
  struct Case { std::string name; std::string data; } cases[] = {
      {"empty", ""},
      {"exactly four chunks of 4096", std::string(16384, 'z')},
      {"random 1 MiB", Pattern(1 << 20)},
      {"GBK text", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Inflate(testkit::Compress(c.data)), c.data) << c.name;
}

TEST(Inflate, EmptyFileIsTheEightByteStream) {
  EXPECT_EQ(testkit::Compress(""), std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8));
  EXPECT_EQ(Inflate(std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8)), "");
}

TEST(Inflate, StartsAtTheFirstByteWhereverTheSourceStands) {
  const std::string data = Pattern(5000);
  TMemoryStream in = StreamOf(testkit::Compress(data), /*atEnd=*/true), out;
  InflateStream(in, out);
  EXPECT_EQ(out.Size(), data.size());
}

TEST(Inflate, EmptyInputGivesNothingAndNoError) { EXPECT_EQ(Inflate(""), ""); }

TEST(Inflate, BadDataRaisesError) {
  std::string good = testkit::Compress(Pattern(3000));
  std::string badAdler = good;
  badAdler.back() ^= 0x01;
  std::string badMethod = good;
  badMethod[0] = 0x79;  // method 9; 0x79DA is not a multiple of 31 either
  std::string badCheck = good;
  badCheck[1] ^= 0x01;  // header check fails
  std::string dict("\x78\xBB", 2);  // preset dictionary requested
  dict += std::string(8, '\0');
  for (const std::string& bad : {badAdler, badMethod, badCheck, dict}) {
    try {
      Inflate(bad);
      ADD_FAILURE() << "no error";
    } catch (const EZlibError& e) {
      EXPECT_STREQ(e.what(), "error");
    }
  }
}

TEST(Inflate, TruncatedStreamYieldsWhatItCan) {
  const std::string data = Pattern(200000);
  const std::string full = testkit::Compress(data);
  std::string out;
  ASSERT_NO_THROW(out = Inflate(full.substr(0, full.size() - 4)));  // Adler-32 missing
  EXPECT_EQ(out, data);
  ASSERT_NO_THROW(out = Inflate(full.substr(0, full.size() / 2)));
  EXPECT_LT(out.size(), data.size());
  EXPECT_EQ(out, data.substr(0, out.size()));
}

TEST(Inflate, StopsAtTheEndOfTheStreamIgnoringWhatFollows) {
  const std::string data = Pattern(10000);
  EXPECT_EQ(Inflate(testkit::Compress(data) + "trailing garbage"), data);
  EXPECT_EQ(Inflate(testkit::Compress(data) + testkit::Compress("second")), data);
}

TEST(Inflate, ReadsStreamsOfOtherEncoders) {
  // Written by Python's zlib.compress(data, 9) and pigz -z -11 (tests/fixtures/make-streams.sh).
  const std::string expect = Fixture("other-encoders.txt");
  ASSERT_FALSE(expect.empty());
  for (const char* name : {"other-encoders.python.zz", "other-encoders.pigz.zz"}) {
    const std::string z = Fixture(name);
    ASSERT_FALSE(z.empty()) << name;
    EXPECT_EQ(Inflate(z), expect) << name;
  }
}

TEST(Inflate, FeedingPieceByPieceMatchesOneGo) {
  const std::string data = Pattern(300000);
  const std::string z = testkit::Compress(data, 6);
  TInflater inf;
  TMemoryStream out;
  for (size_t i = 0; i < z.size(); i += 7) {
    const size_t n = std::min<size_t>(7, z.size() - i);
    inf.Feed(reinterpret_cast<const uint8_t*>(z.data() + i), n, out);
  }
  EXPECT_TRUE(inf.Finished());
  EXPECT_EQ(inf.TotalOut(), data.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()), data);
}
