#pragma once
// Bus messages written byte by byte, in either byte order: for messages
// libdbus will not write (big-endian ones, unknown header fields) and for
// broken ones.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform_test {

struct wire {
  bool big_endian = false;
  std::string bytes;

  void pad(std::size_t to) {
    while (bytes.size() % to) bytes += '\0';
  }
  wire& u8(std::uint8_t value) {
    bytes += static_cast<char>(value);
    return *this;
  }
  wire& u32(std::uint32_t value) {
    pad(4);
    for (int k = 0; k < 4; ++k) u8(static_cast<std::uint8_t>(value >> (big_endian ? 24 - 8 * k : 8 * k)));
    return *this;
  }
  wire& str(std::string_view text) {
    u32(static_cast<std::uint32_t>(text.size()));
    bytes.append(text);
    return u8(0);
  }
  wire& sig(std::string_view text) {
    u8(static_cast<std::uint8_t>(text.size()));
    bytes.append(text);
    return u8(0);
  }
  // The start of a header field whose value follows.
  wire& field(std::uint8_t code, std::string_view type) {
    pad(8);
    u8(code);
    return sig(type);
  }
  void put_u32(std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (big_endian ? 24 - 8 * k : 8 * k));
  }
};

// A whole message: the fixed start, the header fields and the body that the
// two functions write, with both lengths filled in.
inline std::string frame(bool big_endian, std::uint8_t type, std::uint32_t serial,
                         const std::function<void(wire&)>& fields, const std::function<void(wire&)>& body) {
  wire out{big_endian, {}};
  out.u8(big_endian ? 'B' : 'l').u8(type).u8(0).u8(1).u32(0).u32(serial).u32(0);
  fields(out);
  out.put_u32(12, static_cast<std::uint32_t>(out.bytes.size() - 16));
  out.pad(8);
  const std::size_t body_start = out.bytes.size();
  body(out);
  out.put_u32(4, static_cast<std::uint32_t>(out.bytes.size() - body_start));
  return out.bytes;
}

}  // namespace platform_test
