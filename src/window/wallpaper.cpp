#include "window/wallpaper.h"

#include "tk/call.h"
#include "tk/photo.h"
#include "window/picture_cache.h"

std::shared_ptr<tk::photo> wallpaper_photo(const std::string& img_path, int width, int height,
                                           resample_filter method) {
  picture_cache& cache = wallpaper_cache();
  cache.set_keep_size(std::stoi(tk::call({"winfo", "screenwidth", "."})),
                      std::stoi(tk::call({"winfo", "screenheight", "."})));
  rgba_picture pic = cache.load(img_path, width, height, method);
  return std::make_shared<tk::photo>(pic.width, pic.height, pic.pixels.data());
}
