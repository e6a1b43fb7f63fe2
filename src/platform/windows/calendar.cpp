/*
 * Splits a moment into local calendar fields, throwing when localtime_s reports a failure.
 */
#include "platform/calendar.h"

#include <stdexcept>

namespace platform {

std::tm local_calendar(std::time_t moment) {
  std::tm parts{};
  if (localtime_s(&parts, &moment) != 0) throw std::runtime_error("the local time cannot be read");
  return parts;
}

}  // namespace platform
