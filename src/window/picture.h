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

// The file decoded once for repeated resampling, for draws of about
// want_width x want_height: a JPEG larger than that is decoded at a reduced
// scale by the decoder itself (never below the size wanted), and then each
// side larger than its limit is reduced to the limit. `full_width` /
// `full_height`: that side is the file's own, so the copy serves any size
// along it; otherwise it serves up to its own size.
struct decoded_picture {
  rgba_picture picture;
  bool opaque = true;
  bool full_width = true;
  bool full_height = true;
};
decoded_picture decode_picture(const std::string& img_path, int want_width, int want_height, int max_width,
                               int max_height);

// A decoded picture resampled to exactly width x height, RGBA.
rgba_picture resample_picture(const decoded_picture& from, int width, int height, resample_filter method);

// `resize_picture`: a Tk photo image of the file at exactly sizeA x sizeB.
std::shared_ptr<tk::photo> resize_picture(const std::string& img_path, int sizeA, int sizeB,
                                          resample_filter method = resample_filter::lanczos);

// A picture for an image button: the file's picture scaled to the size the
// button shows it at. Made without the toolkit, so any thread can make it.
struct sized_image {
  int width = 0;  // display size
  int height = 0;
  rgba_picture picture;  // width x height
};

// `resize_picture_ctk`: the file's picture for an image button, shown at
// sizeA x sizeB (Lanczos). Fails when the file cannot be opened or read as an
// image.
std::shared_ptr<sized_image> resize_picture_ctk(const std::string& img_path, int sizeA, int sizeB);

// A Tk photo of the picture at its display size (UI thread).
std::shared_ptr<tk::photo> photo_at_display_size(const sized_image& image);

// Window icon from an ICO file: `wm iconbitmap` with the file on Windows; X11
// has no use for the file itself, so there the picture is decoded and set
// with `wm iconphoto`. Throws when unreadable.
void set_window_icon(const std::string& window, const std::string& ico_path);
