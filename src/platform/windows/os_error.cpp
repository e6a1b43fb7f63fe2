#include "platform/os_error.h"

#include <cstring>
#include <string>

namespace platform {

os_error os_error_from_errno(int number) {
  // The C runtime of Windows words its messages in English whatever the
  // user's language, as the Linux side does.
  const char* description = std::strerror(number);
  std::string message = description != nullptr ? description : "Unknown error";
  // Its text for a number it does not know carries no number; glibc's does.
  if (message == "Unknown error") {
    message += ' ';
    message += std::to_string(number);
  }
  std::string text = "[Errno ";
  text += std::to_string(number);
  text += "] ";
  text += message;
  return os_error(number, text);
}

}  // namespace platform
