#pragma once
// A refusal of the operating system: its error number and message.
#include <stdexcept>
#include <string>

namespace platform {

class os_error : public std::runtime_error {
 public:
  os_error(int number, const std::string& text);  // text: "[Errno N] message"
  int number() const { return number_; }

 private:
  int number_;
};

// Builds the os_error for errno value `number`, e.g. "[Errno 2] No such file or directory".
os_error os_error_from_errno(int number);

}  // namespace platform
