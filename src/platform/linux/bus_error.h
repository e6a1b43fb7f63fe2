#pragma once
// What the session-bus client throws: a plain reason, or the bus's own error
// name and message.
#include <stdexcept>

namespace platform::detail {

class bus_error : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace platform::detail
