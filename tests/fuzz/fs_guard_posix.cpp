// A tripwire on the engine's own calls that change the file system. The test
// programs are linked with -Wl,--wrap for these functions, so every call that
// the engine's objects make passes through here first; a path outside the
// allowed folder aborts the program on the spot, wherever it would have gone.
#include "fs_guard.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_mkdir(const char* path, mode_t mode);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
}

namespace fuzzkit {

namespace {
std::string g_allowed;  // empty: no guard

// Inside the allowed folder, and no part that could climb out of it.
bool Inside(const char* path) {
  const std::string p(path ? path : "");
  if (p.size() <= g_allowed.size() + 1 || p.compare(0, g_allowed.size(), g_allowed) != 0 ||
      p[g_allowed.size()] != '/')
    return false;
  const std::string rest = "/" + p.substr(g_allowed.size() + 1) + "/";
  return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos &&
         rest.find("//") == std::string::npos;
}

void Check(const char* what, const char* path) {
  if (g_allowed.empty() || Inside(path)) return;
  fprintf(stderr, "fs guard: %s outside %s: %s\n", what, g_allowed.c_str(), path ? path : "(null)");
  g_allowed.clear();  // the crash report that follows writes files of its own
  abort();
}
}  // namespace

void GuardWritesTo(const std::string& folder) { g_allowed = folder; }

}  // namespace fuzzkit

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)))
    fuzzkit::Check("open for writing", path);
  return __real_open(path, flags, mode);
}

int __wrap_mkdir(const char* path, mode_t mode) {
  fuzzkit::Check("mkdir", path);
  return __real_mkdir(path, mode);
}

int __wrap_rename(const char* from, const char* to) {
  fuzzkit::Check("rename from", from);
  fuzzkit::Check("rename to", to);
  return __real_rename(from, to);
}

int __wrap_unlink(const char* path) {
  fuzzkit::Check("unlink", path);
  return __real_unlink(path);
}

}  // extern "C"
