#pragma once
// The local calendar time of a moment, by the system's time zone rules.
#include <ctime>

namespace platform {

// Thread-safe; throws std::runtime_error when the moment has no local time.
std::tm local_calendar(std::time_t moment);

}  // namespace platform
