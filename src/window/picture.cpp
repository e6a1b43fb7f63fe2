#include "window/picture.h"

#include <Magick++.h>
#include <fmt/format.h>

#include <mutex>

#include "tk/call.h"
#include "tk/photo.h"

namespace {

void start_image_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    // A hostile picture (say 20000 x 20000) must fail, not eat the memory.
    Magick::ResourceLimits::width(16384);
    Magick::ResourceLimits::height(16384);
    Magick::ResourceLimits::area(128ULL * 1024 * 1024);
    Magick::ResourceLimits::memory(1024ULL * 1024 * 1024);
    Magick::ResourceLimits::disk(1024ULL * 1024 * 1024);
  });
}

rgba_picture to_rgba(Magick::Image& img) {
  rgba_picture out;
  out.width = static_cast<int>(img.columns());
  out.height = static_cast<int>(img.rows());
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  img.write(0, 0, img.columns(), img.rows(), "RGBA", Magick::CharPixel, out.pixels.data());
  return out;
}

Magick::Image open_image(const std::string& path, int hint_width, int hint_height) {
  start_image_library();
  Magick::Image img;
  img.quiet(true);
  // JPEG can decode at a reduced size; the exact resize follows.
  if (hint_width > 0 && hint_height > 0)
    img.defineValue("jpeg", "size", fmt::format("{}x{}", hint_width, hint_height));
  img.read(path);
  return img;
}

}  // namespace

rgba_picture load_picture(const std::string& img_path, int width, int height, resample_filter method) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument(fmt::format("invalid picture size {}x{}", width, height));
  Magick::Image img = open_image(img_path, width, height);
  img.matte(true);
  img.filterType(method == resample_filter::lanczos ? Magick::LanczosFilter : Magick::CatromFilter);
  Magick::Geometry size(static_cast<size_t>(width), static_cast<size_t>(height));
  size.aspect(true);  // exact size, stretched or squeezed
  img.resize(size);
  return to_rgba(img);
}

rgba_picture load_picture_unscaled(const std::string& img_path) {
  Magick::Image img = open_image(img_path, 0, 0);
  img.matte(true);
  return to_rgba(img);
}

std::shared_ptr<tk::photo> resize_picture(const std::string& img_path, int sizeA, int sizeB,
                                          resample_filter method) {
  rgba_picture pic = load_picture(img_path, sizeA, sizeB, method);
  return std::make_shared<tk::photo>(pic.width, pic.height, pic.pixels.data());
}

void set_window_icon(const std::string& window, const std::string& ico_path) {
  rgba_picture pic = load_picture_unscaled(ico_path);
  tk::photo icon(pic.width, pic.height, pic.pixels.data());
  // The window manager gets a copy; the photo may go right after.
  tk::call({"wm", "iconphoto", window, icon.name()});
}
