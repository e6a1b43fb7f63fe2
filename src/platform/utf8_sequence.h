#pragma once
// The length of one well-formed UTF-8 sequence, for the checks and escapes
// of text that both platforms share.
#include <cstddef>
#include <string_view>

namespace platform {

// Length of the well-formed UTF-8 sequence at text[offset], or 0.
std::size_t utf8_length_at(std::string_view text, std::size_t offset);

}  // namespace platform
