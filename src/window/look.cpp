// The background area's look: the redraw that keeps it fitted to the window,
// its reset to white, and the tool bar's colour.
#include <string>

#include "common/console.h"
#include "corvane.h"
#include "tk/call.h"
#include "tk/photo.h"
#include "window/image_button.h"
#include "window/picture.h"
#include "window/picture_cache.h"
#include "window/wallpaper.h"

void corvane::resize_main_label(bool do_resize_now) {
  const int width = std::stoi(tk::call({"winfo", "width", main_label}));
  const int height = std::stoi(tk::call({"winfo", "height", main_label}));
  // Every configure event of the window and of its widgets lands here: the
  // common case must cost two size reads and nothing more.
  if (width == main_label_width && height == main_label_height && !do_resize_now) return;
  // Stored before drawing, so a picture that fails is not retried at this size.
  main_label_width = width;
  main_label_height = height;

  if (main_label_background_path) {
    // An unchanged file is not decoded again; a changed or deleted one is
    // noticed here.
    auto picture = wallpaper_photo(*main_label_background_path, width, height, resample_filter::bicubic);
    tk::call({main_label, "delete", "all"});
    tk::call({main_label, "create", "image", "0", "0", "-anchor", "nw", "-image", picture->name()});
    main_label_image = std::move(picture);  // releases the previous picture
  } else if (main_label_background_color) {
    const std::string color = *main_label_background_color;
    tk::call({main_label, "delete", "all"});
    main_label_image.reset();
    tk::call({main_label, "configure", "-background", color});
    for (const auto& button : btn_list) {
      button->set_fill_color(color);
      button->set_corner_color(color);
    }
  }
}

void corvane::reset_main_label() {
  tk::call({main_label, "delete", "all"});
  main_label_image.reset();
  main_label_background_color.reset();
  main_label_background_path.reset();
  wallpaper_cache().clear();
  tk::call({main_label, "configure", "-background", "#ffffff"});
  tk::call({"update"});
  tk::call({"update", "idletasks"});
  console_line(tk::call({main_label, "cget", "-background"}));
  for (const auto& button : btn_list) {
    const std::string color = tk::call({main_label, "cget", "-background"});
    button->set_fill_color(color);
    button->set_corner_color(color);
    tk::call({"update", "idletasks"});
    tk::call({"update"});
  }
}

void corvane::change_tool_bar_color(const std::string& color) {
  tk::call({tool_bar, "configure", "-background", color});
  tool_bar_color = color;
}
