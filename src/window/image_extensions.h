#pragma once
// Which chosen files may become the background image: the extension alone
// decides, compared with the image formats' registered extensions (all
// lower case) whatever the letter case of the file's: cameras write ".JPG".
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The extension of a path's last component, from its last dot on (dot
// included); empty when the component has no dot or nothing but dots stand
// before its last one (".png", "..png").
std::string image_extension(std::string_view path);

// The 65 registered extensions, each lower case with its dot.
const std::vector<std::string>& registered_image_extensions();

bool is_registered_image_extension(std::string_view extension);

}  // namespace ui
