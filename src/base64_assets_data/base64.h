#pragma once
// Standard base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks).
#include <stdexcept>
#include <string>
#include <string_view>

namespace base64_assets_data {

// Encoded text that cannot be decoded.
class base64_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string base64_encode(std::string_view bytes);

// Lenient decoding: characters outside the alphabet are passed over, and a
// complete padding ends the input (what follows it is ignored). Throws
// base64_error when the data characters do not end on a whole group: one
// left over, or two or three left without enough "=" after them.
std::string base64_decode(std::string_view text);

}  // namespace base64_assets_data
