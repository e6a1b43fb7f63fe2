#pragma once
// The main window's pictures, decoded and resized on a helper thread while
// the start-up pauses, so that building the window finds them ready. Each
// comes out exactly as the image helpers would make it at that moment, its
// failure included.
#include <memory>
#include <string>
#include <vector>

#include "window/picture.h"

namespace tk {
class photo;
}

class picture_prefetch {
 public:
  struct request {
    std::string path;
    int width = 0;  // 0 x 0: the picture at its own size
    int height = 0;
  };

  // Starts decoding the requests, in order, on a thread of its own, after
  // warming up the toolkit's fonts.
  static std::shared_ptr<picture_prefetch> start(std::vector<request> requests);

  // The Lanczos-resized picture of `path` at width x height (0 x 0: at its
  // own size, as `load_picture_unscaled` makes it): the prefetched
  // one (waited for, its failure rethrown here), or, for a picture not asked
  // for, one made now. Each prefetched picture is handed out once.
  rgba_picture take(const std::string& path, int width, int height);

  struct shared;

 private:
  std::shared_ptr<shared> state_;
};

// `resize_picture_ctk` and `resize_picture`, served from `prefetch` when one
// is given.
std::shared_ptr<sized_image> prefetched_picture_ctk(picture_prefetch* prefetch, const std::string& path, int width,
                                                    int height);
// `set_window_icon`, its picture served from `prefetch` when one is given.
void set_prefetched_window_icon(picture_prefetch* prefetch, const std::string& window, const std::string& ico_path);

std::shared_ptr<tk::photo> prefetched_photo(picture_prefetch* prefetch, const std::string& path, int width,
                                            int height);
