#pragma once
// The names of one folder as the folder walk reads them, on every platform:
// kept in one growing text, so that listing a folder costs no allocation per
// entry once the buffers have grown.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct listing {
  std::string names;  // each name followed by '\0'
  std::vector<std::size_t> file_offsets;
  std::vector<std::size_t> folder_offsets;
  // Views into `names`, made once the folder is read whole (the text may
  // move while it grows).
  std::vector<std::string_view> files;
  std::vector<std::string_view> folders;

  void clear() {
    names.clear();
    file_offsets.clear();
    folder_offsets.clear();
    files.clear();
    folders.clear();
  }

  void add(std::vector<std::size_t>& offsets, std::string_view name) {
    offsets.push_back(names.size());
    names.append(name);
    names.push_back('\0');
  }

  void make_views() {
    for (std::size_t off : file_offsets) files.emplace_back(names.data() + off);
    for (std::size_t off : folder_offsets) folders.emplace_back(names.data() + off);
  }
};

}  // namespace platform::detail
