/*
 * Turns a picture file into a Tk photo at a requested size. The wallpaper cache is first told to
 * keep copies up to the screen's size. Its RGBA result is then handed to a new photo of the same
 * width and height.
 */
#include "window/wallpaper.h"

#include "tk/call.h"
#include "tk/photo.h"
#include "window/picture_cache.h"

void fit_wallpaper_cache_to_screen() {
  wallpaper_cache().set_keep_size(std::stoi(tk::call({"winfo", "screenwidth", "."})),
                                  std::stoi(tk::call({"winfo", "screenheight", "."})));
}

std::shared_ptr<tk::photo> wallpaper_photo(const std::string& img_path, int width, int height,
                                           resample_filter method) {
  fit_wallpaper_cache_to_screen();
  rgba_picture pic = wallpaper_cache().load(img_path, width, height, method);
  return std::make_shared<tk::photo>(pic.width, pic.height, pic.pixels.data());
}
