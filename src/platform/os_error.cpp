/*
 * The os_error constructor keeps the error number beside the message.
 */
#include "platform/os_error.h"

namespace platform {

os_error::os_error(int number, const std::string& text) : std::runtime_error(text), number_(number) {}

}  // namespace platform
