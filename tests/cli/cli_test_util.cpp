#include "cli_test_util.h"

#include <zlib.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "cli/commands.h"
#include "os/fs_walk.h"
#include "os/native_text.h"
#include "os/os.h"
#include "support/test_support.h"
#include "util/folders.h"

namespace clitest {

bool Native(const std::string& utf8, std::string& native) { return os::Utf8ToNative(utf8, native); }

std::string NativeOrDie(const std::string& utf8) {
  std::string n;
  if (!Native(utf8, n)) throw std::runtime_error("cannot write this name here: " + utf8);
  return n;
}

namespace {
std::string Join(const std::string& root, const std::string& relative) {
  std::string r = relative;
  for (auto& c : r)
    if (c == '/') c = os::kPathSep;
  return root + os::kPathSep + r;
}
}  // namespace

void MakeDirs(const std::string& path) { vondrel::ForceDirs(path); }

std::string ReadBytes(const std::string& path) {
  os::InputFile in(path);
  std::string s(static_cast<size_t>(in.Size()), '\0');
  if (in.ReadAt(0, &s[0], s.size()) != s.size()) throw std::runtime_error("short read");
  return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  os::OutputFile out(path);
  out.Write(bytes.data(), bytes.size());
  out.Commit();
}

void WriteTree(const std::string& root, const std::map<std::string, std::string>& files) {
  for (const auto& f : files) {
    const std::string path = Join(root, NativeOrDie(f.first));
    if (!f.first.empty() && f.first.back() == '/') {
      MakeDirs(path.substr(0, path.size() - 1));
      continue;
    }
    MakeDirs(vondrel::FolderPart(path));
    WriteBytes(path, f.second);
  }
}

std::map<std::string, std::string> ReadTree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : os::WalkTree(root)) {
    std::string utf8;
    EXPECT_TRUE(os::NativeToUtf8(item.relative, utf8)) << item.relative;
    if (item.kind == os::TTreeKind::Folder)
      tree[utf8 + "/"] = "";
    else
      tree[utf8] = ReadBytes(Join(root, item.relative));
  }
  return tree;
}

TRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& input, bool inTerminal) {
  cli::TStringConsole console;
  console.input.assign(input.begin(), input.end());
  console.inTerminal = inTerminal;
  TRun r;
  r.status = cli::RunCli(args, console);
  r.out = console.out;
  r.err = console.err;
  return r;
}

namespace {
std::string Quote(const std::string& a) {
#ifdef _WIN32
  return "\"" + a + "\"";
#else
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
#endif
}
}  // namespace

TRun RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  testkit::TempDir tmp;
  const std::string outFile = tmp / "out.txt", errFile = tmp / "err.txt";
  std::string exe = VONDREL_EXE;
#ifdef _WIN32
  for (auto& c : exe)
    if (c == '/') c = '\\';
#endif
  std::string cmd = Quote(exe);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " <" + Quote(tmp / "nothing") + " >" + Quote(outFile) + " 2>" + Quote(errFile);
#ifdef _WIN32
  if (!cwd.empty()) cmd = "cd /d " + Quote(cwd) + " && " + cmd;
#else
  if (!cwd.empty()) cmd = "cd " + Quote(cwd) + " && " + cmd;
#endif
  WriteBytes(tmp / "nothing", "");
#ifdef _WIN32
  cmd = "\"" + cmd + "\"";  // cmd.exe drops the outer pair
#endif
  TRun r;
  const int raw = std::system(cmd.c_str());
#ifdef _WIN32
  r.status = raw;
#else
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  r.out = os::FileExists(outFile) ? ReadBytes(outFile) : "";
  r.err = os::FileExists(errFile) ? ReadBytes(errFile) : "";
  return r;
}

std::string WriteStub(const std::string& dir) {
  const std::string path = dir + os::kPathSep + "stub.exe";
  WriteBytes(path, std::string("MZ\x90\0stand-in stub\n", 19));
  return path;
}

std::string FixturePath(const std::string& name) {
  std::string p = std::string(CLI_FIXTURES) + "/" + name;
#ifdef _WIN32
  for (auto& c : p)
    if (c == '/') c = '\\';
#endif
  return p;
}

namespace {
int32_t Le32At(const std::string& b, int64_t pos) {
  if (pos < 0 || pos + 4 > static_cast<int64_t>(b.size())) throw std::runtime_error("outside the file");
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + pos);
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

TParsedPackage ParsePackage(const std::string& b) {
  TParsedPackage p;
  const int64_t s = static_cast<int64_t>(b.size());
  p.signature = s >= 4 && b.compare(s - 4, 4, "\x95\x24\x9A\x50") == 0;
  const int32_t n = Le32At(b, s - 8);
  p.folderText = b.substr(static_cast<size_t>(s - 8 - n), static_cast<size_t>(n));
  p.blockLen = Le32At(b, s - 12 - n);
  const int64_t kPos = s - 12 - n - p.blockLen;
  const int32_t k = Le32At(b, kPos);
  p.image = b.substr(0, static_cast<size_t>(kPos));
  int64_t pos = kPos + 4;
  for (int32_t i = 0; i < k; ++i) {
    const int32_t c = Le32At(b, pos), l = Le32At(b, pos + 4);
    TParsedEntry e;
    e.name = b.substr(static_cast<size_t>(pos + 8), static_cast<size_t>(l));
    e.stream = b.substr(static_cast<size_t>(pos + 8 + l), static_cast<size_t>(c));
    p.entries.push_back(e);
    pos += 8 + l + c;
  }
  EXPECT_EQ(pos, s - 12 - n) << "the entries do not fill the entry block";
  return p;
}

std::string Inflate(const std::string& stream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int r;
  do {
    char buf[16384];
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  if (r != Z_STREAM_END || z.avail_in != 0) throw std::runtime_error("not one complete zlib stream");
  return out;
}

std::string Deflate(const std::string& data, int level, int strategy, int windowBits, int memLevel) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, windowBits, memLevel, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

}  // namespace clitest
