#pragma once
// The main window's wallpaper as a Tk photo, made through the wallpaper
// cache (picture_cache.h) with the screen's size as the size kept.
#include <memory>
#include <string>

#include "window/picture.h"

namespace tk {
class photo;
}

// UI thread: the cache keeps copies up to the screen's size.
void fit_wallpaper_cache_to_screen();

// UI thread. Fails like resize_picture.
std::shared_ptr<tk::photo> wallpaper_photo(const std::string& img_path, int width, int height,
                                           resample_filter method);
