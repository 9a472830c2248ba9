// libFuzzer target: the input is a whole package file (program image and
// package), extracted end to end in a private folder. Any broken rule aborts,
// so libFuzzer keeps the input as a crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fs_guard.h"
#include "harness.h"
#include "os/os.h"

namespace {
std::string g_sandbox;

void RemoveSandbox() {
  std::error_code ec;
  std::filesystem::remove_all(g_sandbox, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_sandbox = os::TempPath() + "vondrel-fuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(g_sandbox);
  std::atexit(RemoveSandbox);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only around the run: libFuzzer's own corpus writes go through the same calls.
  fuzzkit::GuardWritesTo(fuzzkit::OutFolder(g_sandbox));
  const std::string why = fuzzkit::ExtractInSandbox(g_sandbox, data, size);
  fuzzkit::GuardWritesTo(std::string());
  if (!why.empty()) {
    std::fprintf(stderr, "broken rule: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
