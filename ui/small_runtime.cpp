// Keeps the extractor program small: pieces of the C++ runtime replaced by
// lighter ones that behave the same for this program.
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

#include "util/errors.h"

namespace __gnu_cxx {

// The default terminate handler names the exception by demangling its type,
// which drags the demangler (about 50 KB) in. No exception escapes our
// handlers, so a plain abort serves.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

// The containers report misuse through these. The runtime's own versions
// throw std::logic_error and friends, whose copy-on-write strings bring a
// second string implementation (about 40 KB). Ours throw the program's error
// type with the same text, which the error report shows like any other.
namespace std {

[[noreturn]] static void Fail(const char* what) { throw vondrel::EError(what ? what : "error"); }

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_logic_error(const char* s) { Fail(s); }
void __throw_domain_error(const char* s) { Fail(s); }
void __throw_invalid_argument(const char* s) { Fail(s); }
void __throw_length_error(const char* s) { Fail(s); }
void __throw_out_of_range(const char* s) { Fail(s); }
void __throw_out_of_range_fmt(const char* s, ...) { Fail(s); }
void __throw_runtime_error(const char* s) { Fail(s); }
void __throw_range_error(const char* s) { Fail(s); }
void __throw_overflow_error(const char* s) { Fail(s); }
void __throw_underflow_error(const char* s) { Fail(s); }

}  // namespace std
