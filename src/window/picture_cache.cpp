#include "window/picture_cache.h"

#include <algorithm>

picture_cache::picture_cache(int keep_width, int keep_height)
    : keep_width_(keep_width), keep_height_(keep_height) {}

bool picture_cache::serves(const entry& e, const file_stamp& stamp, int width, int height) const {
  if (!(e.stamp == stamp)) return false;
  const rgba_picture& pic = e.picture.picture;
  return (e.picture.full_width || width <= pic.width) && (e.picture.full_height || height <= pic.height);
}

rgba_picture picture_cache::load(const std::string& path, int width, int height, resample_filter method) {
  // The stamp is read first: a file replaced while it is decoded is read
  // again next time rather than kept under the new stamp.
  file_stamp stamp;
  stamp.path = path;
  stamp.version = platform::file_version_of(path);  // fails for a missing file

  std::unique_lock<std::mutex> g(lock_);
  if (!last_ || !serves(*last_, stamp, width, height)) {
    last_.reset();  // the old copy goes before the new one is made
    const int keep_width = std::max(keep_width_, width), keep_height = std::max(keep_height_, height);
    g.unlock();
    decoded_picture decoded = decode_picture(path, width, height, keep_width, keep_height);
    g.lock();
    ++decodes_;
    last_ = entry{stamp, std::move(decoded)};
  }
  const decoded_picture& picture = last_->picture;
  ++resamples_;
  return resample_picture(picture, width, height, method);
}

void picture_cache::set_keep_size(int keep_width, int keep_height) {
  std::lock_guard<std::mutex> g(lock_);
  keep_width_ = keep_width;
  keep_height_ = keep_height;
}

void picture_cache::clear() {
  std::lock_guard<std::mutex> g(lock_);
  last_.reset();
}

int picture_cache::decodes() const {
  std::lock_guard<std::mutex> g(lock_);
  return decodes_;
}

int picture_cache::resamples() const {
  std::lock_guard<std::mutex> g(lock_);
  return resamples_;
}

picture_cache& wallpaper_cache() {
  static picture_cache cache(1920, 1080);
  return cache;
}
