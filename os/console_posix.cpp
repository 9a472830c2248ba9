#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "os/console.h"

namespace os {

namespace {
int Fd(TStdStream s) { return s == TStdStream::In ? 0 : s == TStdStream::Out ? 1 : 2; }
}  // namespace

bool IsTerminal(TStdStream stream) { return ::isatty(Fd(stream)) == 1; }

int TerminalWidth() {
  struct winsize ws;
  if (::ioctl(2, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

bool WriteText(TStdStream stream, const std::string& utf8) {
  const char* p = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    const ssize_t r = ::write(Fd(stream), p, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    left -= static_cast<size_t>(r);
  }
  return true;
}

bool ReadLine(std::string& utf8) {
  utf8.clear();
  // Byte by byte: nothing past the line is taken from stdin.
  for (;;) {
    char c;
    const ssize_t r = ::read(0, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return !utf8.empty();
    if (c == '\n') break;
    utf8 += c;
  }
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  return true;
}

}  // namespace os
