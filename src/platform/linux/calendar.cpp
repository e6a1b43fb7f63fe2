/*
 * Breaks a moment into local calendar parts with localtime_r, throwing runtime_error when
 * conversion fails.
 */
#include "platform/calendar.h"

#include <stdexcept>

namespace platform {

std::tm local_calendar(std::time_t moment) {
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) throw std::runtime_error("the local time cannot be read");
  return parts;
}

}  // namespace platform
