#pragma once
// Helpers shared by the fuzz targets: splitting one input into fields and
// failing loudly when a property does not hold.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Byte 0xFF never occurs in UTF-8, so it separates the fields of one input
// without taking away any text the fields could hold.
inline std::vector<std::string_view> split_fields(std::string_view data, std::size_t max_fields) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < max_fields) {
    const std::size_t cut = data.find('\xFF');
    if (cut == std::string_view::npos) break;
    fields.push_back(data.substr(0, cut));
    data.remove_prefix(cut + 1);
  }
  fields.push_back(data);
  return fields;
}

// Prints what failed and aborts, which libFuzzer reports as a crash and
// saves the input for.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz property failed at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                    \
  do {                                                      \
    if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)
