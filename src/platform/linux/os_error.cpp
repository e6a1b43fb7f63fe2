#include "platform/os_error.h"

#include <string.h>

#include <string>

namespace platform {

os_error os_error_from_errno(int number) {
  // strerrordesc_np gives the English text whatever the locale, so the
  // message does not change with the user's language settings.
  const char* description = strerrordesc_np(number);
  std::string message = description != nullptr ? description : "Unknown error " + std::to_string(number);
  return os_error(number, "[Errno " + std::to_string(number) + "] " + message);
}

}  // namespace platform
