// The tray thread's body, and hiding, showing and ending the main window.
#include <memory>
#include <utility>
#include <vector>

#include "common/console.h"
#include "corvane.h"
#include "platform/tray.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/event_loop.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "window/picture.h"

void corvane::corvane_tray_main() {
  // 1. The close action comes first, so that it holds from the start of the
  // event loop on.
  tk::invoke_on_ui([this] {
    tk::call({"wm", "protocol", window, "WM_DELETE_WINDOW",
              tk::make_command(window, [this] { close_window(); })});
  });

  // 2. The menu; its actions run on this thread.
  std::vector<platform::tray_menu_item> memu{
      {"打開視窗", [this] { show_window(); }},
      {"重新啟動排程", [this] { reset_auto_book_thread(); }},
      {"退出", [this] { quit_corvane(); }},
  };

  // 3. The program icon as it is: neither converted nor resized.
  rgba_picture image = load_picture_unscaled(corvane_icon_file);

  // 4.
  auto icon = std::make_shared<platform::tray_icon>(
      "Corvane", "Corvane", platform::tray_picture{image.width, image.height, std::move(image.pixels)},
      std::move(memu));
  // The close action reads it on the UI thread.
  tk::invoke_on_ui([this, icon] { corvane_tray = icon; });

  // 5.
  console_line("[info]背景程式已創建");

  // 6. This thread keeps its own reference, so the icon outlives the object's
  // teardown while the process ends.
  icon->run();
}

void corvane::close_window() {
  if (corvane_tray && corvane_tray->shown()) {
    tk::call({"wm", "withdraw", window});
    return;
  }
  // Without an icon in a tray nothing could bring a hidden window back, so
  // closing ends the run, as it does before the tray thread has started.
  tk::destroy(window);
}

void corvane::show_window() {
  tk::post_to_ui([this] {
    tk::call({"wm", "deiconify", window});
    tk::call({"raise", window});
  });
}

void corvane::quit_corvane() {
  // Every other window is a child of the main window and goes with it.
  tk::invoke_on_ui([this] { tk::destroy(window); });
  tk::request_quit();
}
