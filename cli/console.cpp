#include "cli/console.h"

#include "os/console.h"

namespace cli {

void TSystemConsole::Out(const std::string& utf8) { os::WriteText(os::TStdStream::Out, utf8); }
void TSystemConsole::Err(const std::string& utf8) { os::WriteText(os::TStdStream::Err, utf8); }
bool TSystemConsole::ReadLine(std::string& line) { return os::ReadLine(line); }
bool TSystemConsole::InIsTerminal() { return os::IsTerminal(os::TStdStream::In); }
bool TSystemConsole::ErrIsTerminal() { return os::IsTerminal(os::TStdStream::Err); }
int TSystemConsole::ErrWidth() { return os::TerminalWidth(); }

bool TStringConsole::ReadLine(std::string& line) {
  if (input.empty()) return false;
  line = input.front();
  input.pop_front();
  return true;
}

}  // namespace cli
