// Where the commands read and write: the real standard streams, or strings in
// tests. All text is UTF-8.
#pragma once
#include <deque>
#include <string>

namespace cli {

class TConsole {
 public:
  virtual ~TConsole() = default;
  virtual void Out(const std::string& utf8) = 0;
  virtual void Err(const std::string& utf8) = 0;
  // One line of stdin without its line end; false at the end of input.
  virtual bool ReadLine(std::string& line) = 0;
  virtual bool InIsTerminal() = 0;
  virtual bool ErrIsTerminal() = 0;
  virtual int ErrWidth() { return 80; }
};

// The process's stdin, stdout and stderr.
class TSystemConsole : public TConsole {
 public:
  void Out(const std::string& utf8) override;
  void Err(const std::string& utf8) override;
  bool ReadLine(std::string& line) override;
  bool InIsTerminal() override;
  bool ErrIsTerminal() override;
  int ErrWidth() override;
};

// Everything in memory: what was written, and the lines stdin will give.
class TStringConsole : public TConsole {
 public:
  std::string out, err;
  std::deque<std::string> input;
  bool inTerminal = false, errTerminal = false;
  void Out(const std::string& utf8) override { out += utf8; }
  void Err(const std::string& utf8) override { err += utf8; }
  bool ReadLine(std::string& line) override;
  bool InIsTerminal() override { return inTerminal; }
  bool ErrIsTerminal() override { return errTerminal; }
};

}  // namespace cli
