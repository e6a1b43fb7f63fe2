#pragma once
// The wallpaper is redrawn at every size change of the main window. Decoding
// a large file each time froze the window, so the last file decoded is kept
// (reduced to the screen's size where larger) and redraws resample that copy.
// A file that changed or went away is noticed at the next redraw: its size,
// modification and change times and its identity (platform/file_version.h)
// are compared, so a copy over it with its old time put back counts too.
#include <mutex>
#include <optional>
#include <string>

#include "platform/file_version.h"
#include "window/picture.h"

class picture_cache {
 public:
  // The decoded copy keeps each side at most keep_width x keep_height (the
  // screen), but never less than a size asked for. A large JPEG is decoded
  // at the scale of the size asked for, and again when a larger one comes.
  picture_cache(int keep_width, int keep_height);

  // The file's picture at exactly width x height. Fails like load_picture
  // when the file is missing or no usable picture.
  rgba_picture load(const std::string& path, int width, int height, resample_filter method);

  void set_keep_size(int keep_width, int keep_height);
  void clear();
  int decodes() const;     // files decoded so far
  int resamples() const;   // pictures made so far

 private:
  struct file_stamp {
    std::string path;
    platform::file_version version;
    bool operator==(const file_stamp&) const = default;
  };
  struct entry {
    file_stamp stamp;
    decoded_picture picture;
  };
  bool serves(const entry& e, const file_stamp& stamp, int width, int height) const;

  mutable std::mutex lock_;
  int keep_width_, keep_height_;
  std::optional<entry> last_;
  int decodes_ = 0;
  int resamples_ = 0;
};

// The program's one cache for the main window's wallpaper.
picture_cache& wallpaper_cache();
