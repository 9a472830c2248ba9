// Systems without the tripwire: the sandbox snapshot alone checks the run.
#include "fs_guard.h"

namespace fuzzkit {

void GuardWritesTo(const std::string&) {}

}  // namespace fuzzkit
