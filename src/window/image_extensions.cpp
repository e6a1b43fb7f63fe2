#include "window/image_extensions.h"

#include <algorithm>

namespace ui {

std::string image_extension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  // A name made of leading dots only before the last one is a hidden file's
  // name, not a stem with an extension.
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return "";
  return std::string(name.substr(dot));
}

const std::vector<std::string>& registered_image_extensions() {
  static const std::vector<std::string> extensions{
      ".apng", ".blp",  ".bmp",  ".bufr", ".bw",  ".cur", ".dcx",  ".dds",  ".dib",  ".emf",
      ".eps",  ".flc",  ".fli",  ".ftc",  ".ftu", ".gbr", ".gif",  ".grib", ".h5",   ".hdf",
      ".icb",  ".icns", ".ico",  ".iim",  ".im",  ".j2c", ".j2k",  ".jfif", ".jp2",  ".jpc",
      ".jpe",  ".jpeg", ".jpf",  ".jpg",  ".jpx", ".mpeg", ".mpg", ".mpo",  ".msp",  ".palm",
      ".pbm",  ".pcd",  ".pcx",  ".pdf",  ".pfm", ".pgm", ".png",  ".pnm",  ".ppm",  ".ps",
      ".psd",  ".pxr",  ".ras",  ".rgb",  ".rgba", ".sgi", ".tga", ".tif",  ".tiff", ".vda",
      ".vst",  ".webp", ".wmf",  ".xbm",  ".xpm"};
  return extensions;
}

bool is_registered_image_extension(std::string_view extension) {
  std::string lower(extension);
  // ASCII only: no registered extension holds another letter.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  const auto& all = registered_image_extensions();
  return std::find(all.begin(), all.end(), lower) != all.end();
}

}  // namespace ui
