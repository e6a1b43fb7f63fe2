#include "window/picture.h"

#include <Magick++.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <list>
#include <mutex>
#include <stdexcept>

#include "common/u8path.h"
#include "platform/file_io.h"
#include "platform/window_conventions.h"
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

// The library takes a name like "xc:red" or "https:..." that is no file as an
// instruction (make a picture, fetch one); a path from a root ("/", or a
// drive or share on Windows) or one that starts with "./" is only ever the
// file it names.
std::string as_file_name(const std::string& path) {
  return platform::is_rooted_path(path) ? path : "./" + path;
}

// Icon files hold several sizes; like the desktop, we take the largest.
bool holds_icon_sizes(const std::string& path) {
  std::ifstream in(path_from_utf8(path), std::ios::binary);
  std::array<char, 4> head{};
  if (!in.read(head.data(), head.size())) return false;
  return head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0;
}

// A truncated file or one over the size limits comes back from the library
// without an error but also without pixels.
void require_pixels(const Magick::Image& img, const std::string& path) {
  if (img.columns() == 0 || img.rows() == 0)
    throw std::runtime_error(fmt::format("no picture could be read from `{}'", path));
}

// A damaged file (a JPEG cut short, say) is read as far as it goes and the
// library only warns; such a picture, half grey, is refused like one that
// cannot be read at all. Other warnings (a stray chunk, an odd profile)
// leave a whole picture and are let pass.
void read_whole(Magick::Image& img, const std::string& name, const std::string& path) {
  img.quiet(false);
  try {
    img.read(name);
  } catch (const Magick::WarningCorruptImage& e) {
    throw std::runtime_error(fmt::format("the picture in `{}' is damaged: {}", path, e.what()));
  } catch (const Magick::Warning&) {
  }
}

Magick::Image open_image(const std::string& path, int hint_width, int hint_height) {
  start_image_library();
  const std::string name = as_file_name(path);
  if (holds_icon_sizes(path)) {
    std::list<Magick::Image> frames;
    Magick::ReadOptions options;
    options.quiet(true);
    Magick::readImages(&frames, name, options);
    if (frames.empty()) throw std::runtime_error(fmt::format("no picture could be read from `{}'", path));
    auto largest = frames.begin();
    for (auto it = frames.begin(); it != frames.end(); ++it)
      if (it->columns() * it->rows() > largest->columns() * largest->rows()) largest = it;
    require_pixels(*largest, path);
    return *largest;
  }
  Magick::Image img;
  // JPEG can decode at a reduced size; the exact resize follows.
  if (hint_width > 0 && hint_height > 0)
    img.defineValue("jpeg", "size", fmt::format("{}x{}", hint_width, hint_height));
  read_whole(img, name, path);
  require_pixels(img, path);
  return img;
}

// RGBA means sRGB: a CMYK (or other) picture's channels are not red, green
// and blue until converted. Grey and palette pictures are sRGB already.
void make_srgb(Magick::Image& img) {
  const auto space = img.colorSpace();
  if (space != Magick::sRGBColorspace && space != Magick::GRAYColorspace)
    img.colorSpace(Magick::sRGBColorspace);
}

rgba_picture to_rgba(Magick::Image& img) {
  rgba_picture out;
  out.width = static_cast<int>(img.columns());
  out.height = static_cast<int>(img.rows());
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  make_srgb(img);
  img.write(0, 0, img.columns(), img.rows(), "RGBA", Magick::CharPixel, out.pixels.data());
  return out;
}

void check_size(int width, int height) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument(fmt::format("invalid picture size {}x{}", width, height));
}

void resize_exactly(Magick::Image& img, int width, int height, resample_filter method) {
  img.filterType(method == resample_filter::lanczos ? Magick::LanczosFilter : Magick::CatromFilter);
  Magick::Geometry size(static_cast<size_t>(width), static_cast<size_t>(height));
  size.aspect(true);  // exact size, stretched or squeezed
  img.resize(size);
}

}  // namespace

rgba_picture load_picture(const std::string& img_path, int width, int height, resample_filter method) {
  check_size(width, height);
  Magick::Image img = open_image(img_path, width, height);
  resize_exactly(img, width, height, method);
  // After the resize: an opaque picture resizes faster without an alpha
  // channel, and it becomes fully opaque here.
  img.matte(true);
  return to_rgba(img);
}

decoded_picture decode_picture(const std::string& img_path, int want_width, int want_height, int max_width,
                               int max_height) {
  check_size(want_width, want_height);
  check_size(max_width, max_height);
  Magick::Image img = open_image(img_path, want_width, want_height);
  decoded_picture out;
  const int width = static_cast<int>(img.columns()), height = static_cast<int>(img.rows());
  // The size in the file, before any scaling by the decoder.
  const int own_width = img.baseColumns() > 0 ? static_cast<int>(img.baseColumns()) : width;
  const int own_height = img.baseRows() > 0 ? static_cast<int>(img.baseRows()) : height;
  // A picture a little over the limits is kept as it is: reducing it would
  // cost more than the memory it saves.
  const double area = static_cast<double>(width) * height;
  const double limit_area = static_cast<double>(max_width) * max_height;
  const bool reduce = (width > max_width || height > max_height) && area > 1.35 * limit_area;
  out.full_width = width == own_width && !(reduce && width > max_width);
  out.full_height = height == own_height && !(reduce && height > max_height);
  if (reduce) {
    // Only an intermediate: every draw resamples it again with the filter
    // asked for, so a cheap filter does.
    img.filterType(Magick::TriangleFilter);
    Magick::Geometry size(static_cast<size_t>(std::min(width, max_width)),
                          static_cast<size_t>(std::min(height, max_height)));
    size.aspect(true);
    img.resize(size);
  }
  out.opaque = !img.matte();
  img.matte(true);
  out.picture = to_rgba(img);
  return out;
}

rgba_picture resample_picture(const decoded_picture& from, int width, int height, resample_filter method) {
  check_size(width, height);
  start_image_library();
  const rgba_picture& pic = from.picture;
  Magick::Image img(static_cast<size_t>(pic.width), static_cast<size_t>(pic.height), "RGBA",
                    Magick::CharPixel, pic.pixels.data());
  if (from.opaque) img.matte(false);  // resamples faster; opaque again below
  if (width != pic.width || height != pic.height) resize_exactly(img, width, height, method);
  img.matte(true);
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

std::shared_ptr<sized_image> resize_picture_ctk(const std::string& img_path, int sizeA, int sizeB) {
  auto out = std::make_shared<sized_image>();
  out->width = sizeA;
  out->height = sizeB;
  out->picture = load_picture(img_path, sizeA, sizeB, resample_filter::lanczos);
  return out;
}

std::shared_ptr<tk::photo> photo_at_display_size(const sized_image& image) {
  const rgba_picture& pic = image.picture;
  return std::make_shared<tk::photo>(pic.width, pic.height, pic.pixels.data());
}

void set_window_icon(const std::string& window, const std::string& ico_path) {
  if (platform::window_icons_from_ico_files()) {
    tk::call({"wm", "iconbitmap", window, ico_path});
    return;
  }
  rgba_picture pic = load_picture_unscaled(ico_path);
  tk::photo icon(pic.width, pic.height, pic.pixels.data());
  // The window manager gets a copy; the photo may go right after.
  tk::call({"wm", "iconphoto", window, icon.name()});
}
