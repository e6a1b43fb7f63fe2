// The background area's look: the redraw that keeps it fitted to the window,
// its reset to white, and the tool bar's colour.
#include <memory>
#include <string>

#include "common/console.h"
#include "corvane.h"
#include "tk/call.h"
#include "tk/photo.h"
#include "window/image_button.h"
#include "window/picture.h"
#include "window/picture_cache.h"
#include "window/wallpaper.h"
#include "window/wallpaper_redraw.h"

namespace {

// The one picture on the canvas, at its origin; the previous one is released.
void show_background_picture(corvane& program, std::shared_ptr<tk::photo> picture) {
  tk::call({program.main_label, "delete", "all"});
  tk::call({program.main_label, "create", "image", "0", "0", "-anchor", "nw", "-image", picture->name()});
  program.main_label_image = std::move(picture);
}

// The redraw that follows size changes of this canvas (a program's canvas
// may be replaced, as tests do).
wallpaper_redraw& background_redraw(corvane& program) {
  if (!program.main_label_redraw || program.main_label_redraw->canvas() != program.main_label)
    program.main_label_redraw = wallpaper_redraw::attach(
        program.main_label, [&program](std::shared_ptr<tk::photo> picture) {
          show_background_picture(program, std::move(picture));
        });
  return *program.main_label_redraw;
}

}  // namespace

void corvane::resize_main_label(bool do_resize_now) {
  const int width = std::stoi(tk::call({"winfo", "width", main_label}));
  const int height = std::stoi(tk::call({"winfo", "height", main_label}));
  // Every configure event of the window and of its widgets lands here: the
  // common case must cost two size reads and nothing more.
  if (width == main_label_width && height == main_label_height && !do_resize_now) return;
  // Stored before drawing, so a picture that fails is not retried at this size.
  main_label_width = width;
  main_label_height = height;

  wallpaper_redraw& redraw = background_redraw(*this);
  if (main_label_background_path && !do_resize_now) {
    // A size change, likely one of a burst: drawn once the burst settles,
    // off the UI thread.
    redraw.request(*main_label_background_path, width, height);
    return;
  }
  // Whatever is drawn now must not be painted over by an older size.
  redraw.cancel();
  if (main_label_background_path) {
    // An unchanged file is not decoded again; a changed or deleted one is
    // noticed here.
    show_background_picture(
        *this, wallpaper_photo(*main_label_background_path, width, height, resample_filter::bicubic));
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
  if (main_label_redraw) main_label_redraw->cancel();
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
