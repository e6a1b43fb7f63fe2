#pragma once
// The rules for file names that differ between Linux and Windows, as pure
// text functions. On Linux "/" is the only separator and a backslash is an
// ordinary character of a name; on Windows both separate, and found paths are
// written with forward slashes.
#include <string>
#include <string_view>

namespace platform {

bool is_path_separator(char c);

// The text after the last separator: the whole text when it has none, empty
// when it ends with one (a root such as "/" or "D:/").
std::string_view last_path_component(std::string_view path);

// A found file's path as it is shown and registered: byte for byte on Linux,
// every backslash turned into "/" on Windows.
std::string written_found_path(std::string_view path);

// The order in which a folder lists its files where the stored pictures were
// made (NTFS): names compared as upper case, so "_x.png" follows "Z.png" and
// "ab.png" precedes "a_b.png". Names equal but for case keep a fixed order.
bool listing_order_less(std::string_view a, std::string_view b);

}  // namespace platform
