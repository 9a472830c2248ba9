// The errors of this program. Each carries the text the user is shown; the
// window's error report and the command-line tool print what() as it is.
#pragma once
#include <exception>
#include <string>

namespace vondrel {

// Holds its text in a plain std::string: std::runtime_error would bring a
// second string implementation into the small Windows program.
class EError : public std::exception {
 public:
  explicit EError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
// The program's (or a package's) own file cannot be opened.
struct EOpenError : EError {
  explicit EOpenError(const std::string& path) : EError("Cannot open file " + path) {}
};
// A target file cannot be created or replaced.
struct ECreateError : EError {
  explicit ECreateError(const std::string& path) : EError("Cannot create file " + path) {}
};
struct EReadError : EError {
  EReadError() : EError("Stream read error") {}
};
struct EWriteError : EError {
  EWriteError() : EError("Stream write error") {}
};
// zlib rejected an entry's data; its own description is not passed on.
struct EZlibError : EError {
  EZlibError() : EError("error") {}
};
struct EOutOfMemory : EError {
  EOutOfMemory() : EError("Out of memory") {}
};
struct EStreamOutOfMemory : EError {
  EStreamOutOfMemory() : EError("Out of memory while expanding memory stream") {}
};
// A package that breaks the layout or names a path outside the chosen folder;
// refused before anything is written.
struct EBadPackage : EError {
  using EError::EError;
};

}  // namespace vondrel
