#pragma once
// Messages of the bus's wire format, as far as a client that asks the bus
// daemon about names needs them: method calls and error replies with string
// arguments out;
// any message in, either byte order, with its header fields and a body of
// booleans or leading strings read. Every length comes from the peer and is
// checked before it is used.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/bus_error.h"

namespace platform::detail {

// The bus refuses larger messages; so do we, before allocating for one.
inline constexpr std::size_t bus_message_limit = std::size_t{128} << 20;
// The fixed start of every message: enough to know its whole length.
inline constexpr std::size_t bus_message_prefix = 16;
// Header flag: the sender of a method call wants no reply.
inline constexpr std::uint8_t bus_flag_no_reply = 1;

enum class bus_message_type : std::uint8_t { method_call = 1, method_return = 2, error = 3, signal = 4 };

struct bus_method_call {
  std::string destination;
  std::string path;
  std::string interface;
  std::string member;
  std::vector<std::string> arguments;  // each of type string
};

// The little-endian bytes of `call` with serial `serial` (non-zero). Throws
// bus_error for a text the format cannot carry (an embedded NUL, an empty
// path or member).
std::string marshal_method_call(const bus_method_call& call, std::uint32_t serial);

// An error sent back for a method call we do not serve, so its caller is not
// left waiting.
struct bus_error_reply {
  std::string destination;  // the caller
  std::uint32_t reply_serial = 0;
  std::string error_name;
  std::string text;
};

// The little-endian bytes of `reply` with serial `serial`. Throws bus_error
// as marshal_method_call does.
std::string marshal_error_reply(const bus_error_reply& reply, std::uint32_t serial);

struct bus_message {
  std::uint8_t type = 0;  // a bus_message_type, or a newer kind to be ignored
  std::uint8_t flags = 0;
  bool big_endian = false;
  std::uint32_t serial = 0;
  std::optional<std::uint32_t> reply_serial;
  std::string path;
  std::string interface;
  std::string member;
  std::string error_name;
  std::string destination;
  std::string sender;
  std::string signature;  // of the body
  std::string body;       // raw, in the message's byte order
};

// The whole length of the message that starts with these bytes (at least
// bus_message_prefix of them). Throws bus_error for a bad start or a length
// over bus_message_limit.
std::size_t bus_message_length(std::string_view start);

// One whole message. Throws bus_error when it is cut short, longer than its
// header says, or malformed in any way that matters for reading it.
bus_message parse_bus_message(std::string_view bytes);

// A body of exactly one boolean. Throws bus_error otherwise.
bool boolean_argument(const bus_message& message);

// The string-like arguments (s, o, g) at the start of the body, up to the
// first of another type.
std::vector<std::string> leading_strings(const bus_message& message);

}  // namespace platform::detail
