#include "cli/errors.h"

#include <new>

#include "cli/text.h"
#include "util/errors.h"

namespace cli {

std::string DescribeError(const std::exception& e, const std::string& fileDisplay) {
  if (dynamic_cast<const EFailure*>(&e) || dynamic_cast<const EUsage*>(&e)) return e.what();
  const std::string text =
      dynamic_cast<const std::bad_alloc*>(&e) ? std::string("Out of memory") : DisplayNative(e.what());
  if (dynamic_cast<const vondrel::EOpenError*>(&e) || dynamic_cast<const vondrel::ECreateError*>(&e) ||
      fileDisplay.empty())
    return text;
  return fileDisplay + ": " + text;
}

}  // namespace cli
