#pragma once
// Pictures from image files: decoding, RGBA, exact-size resampling and Tk
// photo images. Errors are the image library's own and go to the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {
class photo;
}

enum class resample_filter { lanczos, bicubic };

struct rgba_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, row by row
};

// Opens the file (any format the library reads), converts it to RGBA and
// resizes it to exactly width x height (the aspect ratio is not kept).
rgba_picture load_picture(const std::string& img_path, int width, int height,
                          resample_filter method = resample_filter::lanczos);

// The file's picture at its own size, RGBA.
rgba_picture load_picture_unscaled(const std::string& img_path);

// `resize_picture`: a Tk photo image of the file at exactly sizeA x sizeB.
std::shared_ptr<tk::photo> resize_picture(const std::string& img_path, int sizeA, int sizeB,
                                          resample_filter method = resample_filter::lanczos);

// Window icon from an ICO file (X11 has no use for the file itself, so the
// picture is decoded and set with `wm iconphoto`). Throws when unreadable.
void set_window_icon(const std::string& window, const std::string& ico_path);
