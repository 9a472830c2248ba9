// Windows names and arguments are bytes of the ANSI code page in force.
#include <windows.h>

#include <string>

#include "os/codec.h"
#include "os/native_text.h"

namespace os {

bool NativeToUtf8(const std::string& native, std::string& utf8) {
  if (DecodeToUtf8(native, GetACP(), utf8)) return true;
  utf8 = native;
  return false;
}

bool Utf8ToNative(const std::string& utf8, std::string& native) {
  return EncodeFromUtf8(utf8, GetACP(), native);
}

}  // namespace os
