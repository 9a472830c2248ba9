// POSIX side of the door: Linux (and macOS) files and folders.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "os/os.h"
#include "os/os_shared.h"
#include "util/errors.h"

namespace os {

const char kPathSep = '/';

namespace {
unsigned g_codePage = 936;

// Separator backslashes become '/'; a 0x5C that is the second byte of a
// double-byte character stays part of its name.
std::string Native(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\\' && !IsTrailByte(path, i)) out[i] = '/';
  return out;
}

bool StatPath(const std::string& path, struct stat& st) {
  if (path.empty()) return false;
  return ::stat(Native(path).c_str(), &st) == 0;
}

// Retries a read or write interrupted by a signal.
template <typename F>
ssize_t Retry(F f) {
  ssize_t r;
  do r = f(); while (r < 0 && errno == EINTR);
  return r;
}
}  // namespace

void SetCodePage(unsigned codePage) { g_codePage = codePage == 0 ? 936 : codePage; }
unsigned CodePage() { return g_codePage; }

bool IsLeadByte(unsigned char b) {
  switch (g_codePage) {
    case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default: return false;  // single-byte code pages
  }
}

std::string OwnPath() {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buf(size + 1);
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return std::string();
  return std::string(buf.data());
#else
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
#endif
}

std::string TempPath() {
  const char* t = ::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

uint32_t FileAttributes(const std::string& path) {
  struct stat st;
  if (!StatPath(path, st)) return kInvalidAttributes;
  uint32_t attrs = S_ISDIR(st.st_mode) ? kDirectoryAttribute : 0x80;
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attrs |= kReadOnlyAttribute;
  return attrs;
}

bool CreateDir(const std::string& path) {
  return !path.empty() && ::mkdir(Native(path).c_str(), 0777) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(Native(path).c_str()) == 0; }

// ---- InputFile -------------------------------------------------------------

InputFile::InputFile(const std::string& path) : path_(path), handle_(-1) {
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) throw vondrel::EOpenError(path);
  handle_ = fd;
}

InputFile::~InputFile() { ::close(static_cast<int>(handle_)); }

int64_t InputFile::Size() const {
  struct stat st;
  if (::fstat(static_cast<int>(handle_), &st) != 0) throw vondrel::EReadError();
  return static_cast<int64_t>(st.st_size);
}

size_t InputFile::ReadAt(int64_t pos, void* buf, size_t n) const {
  if (pos < 0) return 0;
  size_t done = 0;
  while (done < n) {
    ssize_t r = Retry([&] {
      return ::pread(static_cast<int>(handle_), static_cast<char*>(buf) + done, n - done,
                     static_cast<off_t>(pos + static_cast<int64_t>(done)));
    });
    if (r < 0) throw vondrel::EReadError();
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// ---- OutputFile ------------------------------------------------------------

OutputFile::OutputFile(const std::string& target) : target_(target), handle_(-1) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderWithSep(target);
  const unsigned long seed = static_cast<unsigned long>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() << 16));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".vondrel-%lx-%x.tmp", seed & 0xFFFFFFFFul,
                  counter.fetch_add(1) + static_cast<unsigned>(attempt));
    temp_ = folder + name;
    int fd = ::open(Native(temp_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      return;
    }
    if (errno != EEXIST) break;
  }
  throw vondrel::ECreateError(target);
}

OutputFile::~OutputFile() {
  if (!done_) Discard();
}

void OutputFile::CloseHandle() {
  if (handle_ >= 0) {
    int r = ::close(static_cast<int>(handle_));
    handle_ = -1;
    if (r != 0 && !done_) throw vondrel::EWriteError();
  }
}

void OutputFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t r = Retry([&] { return ::write(static_cast<int>(handle_), p, n); });
    if (r <= 0) throw vondrel::EWriteError();
    p += r;
    n -= static_cast<size_t>(r);
  }
}

void OutputFile::Commit() {
  try {
    CloseHandle();
  } catch (...) {
    Discard();
    throw;
  }
  // rename() would replace a read-only file silently; Windows refuses, and so do we.
  const uint32_t attrs = FileAttributes(target_);
  const bool blocked = attrs != kInvalidAttributes &&
                       (attrs & (kDirectoryAttribute | kReadOnlyAttribute)) != 0;
  if (blocked || ::rename(Native(temp_).c_str(), Native(target_).c_str()) != 0) {
    Discard();
    throw vondrel::ECreateError(target_);
  }
  done_ = true;
}

void OutputFile::Discard() {
  done_ = true;
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
  ::unlink(Native(temp_).c_str());
}

}  // namespace os
