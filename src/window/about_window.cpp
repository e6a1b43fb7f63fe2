// The About window.
#include "window/about_window.h"

#include "corvane.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/photo.h"
#include "tk/widgets.h"
#include "window/about_text.h"
#include "window/fixed_window.h"
#include "window/picture.h"

namespace ui {

about_widgets build_about_window(corvane& program) {
  about_widgets w;
  w.about = make_fixed_window(program.window, "關於", "480x320", program.half_life_icon);

  const std::string text = about_text(version);
  const std::shared_ptr<tk::photo> photo = resize_picture(program.corvane_icon_file, 230, 230);

  w.label = tk::child_path(w.about, "label");
  tk::call({"label", w.label, "-image", photo->name()});
  // The label shows the photo for as long as it exists; the photo goes with it.
  tk::on_destroy(w.label, [photo] {});
  tk::call({"pack", w.label, "-side", "right"});

  w.about_layout = tk::child_path(w.about, "label");
  tk::call({"label", w.about_layout, "-text", text, "-font", arial_10()});
  tk::call({"place", w.about_layout, "-x", "0", "-y", "0"});
  tk::grow_to_fit(w.about);
  return w;
}

}  // namespace ui

void corvane::about_window() { ui::build_about_window(*this); }
