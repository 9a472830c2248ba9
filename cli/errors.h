// The command-line tool's own failures. Messages are UTF-8 and name the file
// concerned; the engine's errors (vondrel::EError) carry this system's bytes.
#pragma once
#include <stdexcept>
#include <string>

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // damaged, unsafe or unwritable package, I/O error
constexpr int kExitUsage = 2;    // wrong command line

// A failure of the run; exit status 1.
struct EFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A wrong command line; exit status 2.
struct EUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One line for any error: UTF-8, naming fileDisplay unless the message of an
// engine error names its file already.
std::string DescribeError(const std::exception& e, const std::string& fileDisplay);

}  // namespace cli
