#include <gtest/gtest.h>

#include "util/text.h"

using namespace vondrel;

TEST(Text, RightChars) {
  struct Case { std::string text; int32_t count; std::string want; } cases[] = {
      {"abc", 1, "c"}, {"abc", 3, "abc"}, {"abc", 5, "abc"}, {"abc", 0, ""}, {"abc", -1, ""},
      {"", 1, ""}, {"abc", INT32_MIN, ""}, {"abc", INT32_MAX, "abc"},
      // Byte-wise: the second byte of a double-byte character comes alone.
      {"a\x95\x5C", 1, "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(RightChars(c.text, c.count), c.want) << c.text << " " << c.count;
}

TEST(Text, PosFrom) {
  struct Case { int32_t start; std::string text, sub; int32_t want; } cases[] = {
      {1, "abab", "ab", 1}, {2, "abab", "ab", 3}, {4, "abab", "b", 4}, {5, "abab", "ab", 0},
      {1, "abab", "", 0},   {1, "", "a", 0},       {1, "abab", "AB", 0}, {3, "abab", "abab", 0},
      {1, "aab", "ab", 2},  {INT32_MAX, "abab", "b", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PosFrom(c.start, c.text, c.sub), c.want) << c.start << " " << c.text << " " << c.sub;
}

TEST(Text, ReplaceAt) {
  struct Case { std::string text, repl; int32_t pos, len; std::string want; } cases[] = {
      {"abcdef", "XY", 3, 2, "abXYef"}, {"abc", "", 2, 1, "ac"},   {"abc", "X", 2, 10, "aX"},
      {"abc", "X", 2, 0, "aXbc"},       {"abc", "X", 4, 1, "abcX"}, {"abc", "X", 0, 1, "Xabc"},
      {"", "X", 1, 1, "X"},             {"abc", "X", 9, 1, "abcX"}, {"abc", "X", -5, 2, "Xabc"},
      {"abc", "", 1, -1, "abc"},        {"abc", "XY", 1, INT32_MAX, "XY"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAt(c.text, c.repl, c.pos, c.len), c.want) << c.text << " " << c.pos << " " << c.len;
}

TEST(Text, ReplaceAll) {
  struct Case { std::string text, from, to, want; } cases[] = {
      {"aaaa", "aa", "b", "bb"}, {"aaa", "aa", "b", "ba"}, {"xax", "a", "aa", "xaax"}, {"abab", "ab", "", ""},
      {"aabb", "ab", "", "ab"},  {"aXa", "x", "y", "aXa"}, {"abc", "", "X", "abc"},   {"", "a", "b", ""},
      {"C:\\base\\f.txt", "C:\\base", "D:\\out", "D:\\out\\f.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.want) << c.text;
}

TEST(Text, TrimDropsSpacesAndControls) {
  EXPECT_EQ(Trim(" \tD:\\Out\\ \r\n"), "D:\\Out\\");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xD6\xD0"), "\xD6\xD0");  // bytes above 0x20 stay
}
