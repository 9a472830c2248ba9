#include <gtest/gtest.h>

#include "cli/args.h"
#include "cli/errors.h"
#include "cli_test_util.h"

namespace {

const std::vector<cli::TOptionDef> kDefs = {
    {"output", 'o', true}, {"json", 0, false}, {"verbose", 'v', false}, {"codepage", 0, true}};

TEST(ParseArgs, ReadsEveryForm) {
  const auto a = cli::ParseArgs({"in", "-o", "x.exe", "--json", "--codepage=936", "-v", "--", "-dash"}, kDefs);
  EXPECT_EQ(a.positional, (std::vector<std::string>{"in", "-dash"}));
  EXPECT_EQ(a.Get("output"), "x.exe");
  EXPECT_EQ(a.Get("codepage"), "936");
  EXPECT_TRUE(a.Has("json"));
  EXPECT_TRUE(a.Has("verbose"));
  EXPECT_EQ(cli::ParseArgs({"-ox.exe"}, kDefs).Get("output"), "x.exe");
  EXPECT_EQ(cli::ParseArgs({"-"}, kDefs).positional, std::vector<std::string>{"-"});
}

TEST(ParseArgs, RefusesWrongCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--nope"}, {"-x"}, {"-o"}, {"--output"}, {"--json=1"}, {"-o", "a", "-o", "b"}, {"--output=a", "-ob"},
  };
  for (const auto& args : bad) EXPECT_THROW(cli::ParseArgs(args, kDefs), cli::EUsage) << args[0];
}

TEST(ParseCodePage, AcceptsOnlyNumbersOfACodePage) {
  EXPECT_EQ(cli::ParseCodePage("936"), 936u);
  EXPECT_EQ(cli::ParseCodePage("65001"), 65001u);
  for (const char* bad : {"", "0", "gbk", "-1", "936x", "65536", "1234567"})
    EXPECT_THROW(cli::ParseCodePage(bad), cli::EUsage) << bad;
}

// Every way of calling the tool wrongly ends with status 2 and one line.
TEST(CommandLine, UsageErrorsGiveStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"pack"},
      {"pack", "folder"},
      {"pack", "folder", "-o"},
      {"pack", "a", "b", "-o", "x.exe"},
      {"pack", "folder", "-o", "x.exe", "--codepage", "gbk"},
      {"list"},
      {"list", "a", "b"},
      {"list", "--xml", "a"},
      {"test"},
      {"extract"},
      {"extract", "p.exe", "--overwrite", "sometimes"},
      {"extract", "p.exe", "-d"},
      {"extract", "p.exe", "--codepage", "utf8"},
      {"--frobnicate"},
  };
  for (const auto& args : cases) {
    const auto r = clitest::RunTool(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(CommandLine, HelpAndVersion) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"help"}, {"help", "pack"}, {"pack", "--help"}, {"list", "-h"},
           {"test", "--help"}, {"extract", "--help"}, {"extract", "pkg.exe", "--help"}}) {
    const auto r = clitest::RunTool(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_NE(r.out.find("Usage: vondrel"), std::string::npos) << r.out;
  }
  const auto v = clitest::RunTool({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("vondrel ", 0), 0u);
}

}  // namespace
