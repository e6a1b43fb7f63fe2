// The session-bus wire reader on arbitrary bytes: never reads out of bounds
// or allocates past the cap, and what it accepts is consistent with itself.
// A method call it reads is written again by our writer and read back the
// same. The same bytes are also taken as a bus address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/linux/bus_address.h"
#include "platform/linux/bus_message.h"

namespace {

namespace pd = platform::detail;

void check_message(std::string_view bytes) {
  pd::bus_message message;
  try {
    message = pd::parse_bus_message(bytes);
  } catch (const pd::bus_error&) {
    return;
  }
  FUZZ_CHECK(pd::bus_message_length(bytes) == bytes.size());
  FUZZ_CHECK(message.serial != 0);
  FUZZ_CHECK(message.body.size() < bytes.size());
  const auto strings = pd::leading_strings(message);
  FUZZ_CHECK(strings.size() <= message.signature.size());
  try {
    pd::boolean_argument(message);
    FUZZ_CHECK(message.signature == "b");
  } catch (const pd::bus_error&) {
  }

  const bool string_body = message.signature.find_first_not_of('s') == std::string::npos;
  if (message.type != static_cast<std::uint8_t>(pd::bus_message_type::method_call) || !string_body) return;
  const pd::bus_method_call call{message.destination, message.path, message.interface, message.member, strings};
  std::string again;
  try {
    again = pd::marshal_method_call(call, message.serial);
  } catch (const pd::bus_error&) {
    return;  // texts the reader takes but the writer will not send (not UTF-8, odd paths)
  }
  const pd::bus_message read_back = pd::parse_bus_message(again);
  FUZZ_CHECK(read_back.path == message.path);
  FUZZ_CHECK(read_back.interface == message.interface);
  FUZZ_CHECK(read_back.member == message.member);
  FUZZ_CHECK(read_back.destination == message.destination);
  FUZZ_CHECK(read_back.signature == message.signature);
  FUZZ_CHECK(read_back.serial == message.serial);
  FUZZ_CHECK(pd::leading_strings(read_back) == strings);
}

void check_address(std::string_view text) {
  for (const auto& socket : pd::parse_bus_address(std::string(text))) {
    FUZZ_CHECK(!socket.name.empty());
    const std::string entry =
        std::string(socket.abstract ? "unix:abstract=" : "unix:path=") + pd::escape_bus_address_value(socket.name);
    const auto again = pd::parse_bus_address(entry);
    FUZZ_CHECK(again.size() == 1 && again[0] == socket);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_message(bytes);
  check_address(bytes);
  return 0;
}
