#include "cli/stub.h"

#include "cli/errors.h"
#include "cli/text.h"
#include "os/os.h"

namespace cli {

namespace {
const char kStubName[] = "vondrel-sfx.exe";

std::string ProgramFolder() {
  const std::string own = os::OwnPath();
  for (size_t i = own.size(); i-- > 0;)
    if (os::IsPathSeparator(own, i)) return own.substr(0, i + 1);
  return std::string();
}
}  // namespace

std::vector<std::string> StubCandidates() {
  const std::string sep(1, os::kPathSep);
  std::vector<std::string> c;
  const std::string dir = ProgramFolder();
  if (!dir.empty()) {
    c.push_back(dir + kStubName);
    c.push_back(dir + ".." + sep + "ui" + sep + kStubName);
  }
  c.push_back("build" + sep + "win" + sep + "ui" + sep + kStubName);
  return c;
}

std::string FindStub(const std::string& explicitStub) {
  if (!explicitStub.empty()) {
    if (!os::FileExists(explicitStub)) throw EFailure(DisplayNative(explicitStub) + ": no such stub file");
    return explicitStub;
  }
  std::string looked;
  for (const auto& c : StubCandidates()) {
    if (os::FileExists(c)) return c;
    looked += (looked.empty() ? "" : ", ") + DisplayNative(c);
  }
  throw EFailure("no vondrel-sfx.exe found (looked at " + looked + "); give the stub with --stub STUB.exe");
}

}  // namespace cli
