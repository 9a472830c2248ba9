#include <gtest/gtest.h>

#include "cli/text.h"
#include "os/codec.h"

namespace {

struct CodecCase {
  unsigned codePage;
  std::string bytes, utf8;
};

TEST(Codec, DecodesAndEncodesBothWays) {
  const std::vector<CodecCase> cases = {
      {936, "", ""},
      {936, "abc\\x.txt", "abc\\x.txt"},
      {936, "\xD6\xD0\xCE\xC4", "中文"},
      {936, "\xCE\xC4\xBC\xFE \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC", "文件 已经存在，"},
      {936, "\x95\x5C", "昞"},  // second byte is a backslash
      {1252, "caf\xE9", "café"},
      {65001, "\xE4\xB8\xAD", "中"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(os::DecodeToUtf8(c.bytes, c.codePage, out)) << c.utf8;
    EXPECT_EQ(out, c.utf8);
    EXPECT_TRUE(os::EncodeFromUtf8(c.utf8, c.codePage, out)) << c.utf8;
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Codec, FailsInsteadOfGuessing) {
  std::string out;
  // Characters code page 936 has no bytes for.
  EXPECT_FALSE(os::EncodeFromUtf8("\xF0\x9F\x98\x80", 936, out));  // an emoji
  EXPECT_FALSE(os::EncodeFromUtf8("\xE0\xB8\x81", 936, out));      // Thai
  EXPECT_FALSE(os::EncodeFromUtf8("中", 1252, out));
  EXPECT_FALSE(os::EncodeFromUtf8("\xC3", 936, out));  // not UTF-8 at all
  // Bytes that are no text of the code page: a lone lead byte, an unused pair.
  EXPECT_FALSE(os::DecodeToUtf8("a\xD6", 936, out));
  EXPECT_FALSE(os::DecodeToUtf8("\xFF\xFF", 936, out));
  EXPECT_FALSE(os::DecodeToUtf8("\xE4\xB8", 65001, out));
  // No such code page.
  EXPECT_FALSE(os::DecodeToUtf8("a", 1, out));
  EXPECT_FALSE(os::EncodeFromUtf8("a", 1, out));
}

TEST(DisplayText, ShowsUndecodableBytesVisibly) {
  EXPECT_EQ(cli::DisplayStored("C:\\\xD6\xD0", 936), "C:\\中");
  EXPECT_EQ(cli::DisplayStored("a\xFF\xFF" "b", 936), "a\\xFF\\xFFb");
  EXPECT_EQ(cli::DisplayStored("a\xD6", 936, true), "a\xEF\xBF\xBD");
  EXPECT_EQ(cli::JsonString("C:\\a\"\n\x01中"), "\"C:\\\\a\\\"\\n\\u0001中\"");
  EXPECT_EQ(cli::Hex(std::string("\x00\xAB\x5C", 3)), "00ab5c");
  EXPECT_EQ(cli::DisplayWidth("ab中文"), 6u);
  EXPECT_EQ(cli::FitLeft("abcdefgh", 6), "...fgh");
  EXPECT_EQ(cli::FitLeft("ab", 6), "ab");
}

}  // namespace
