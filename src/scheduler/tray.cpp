// The tray thread's body, and hiding, showing and ending the main window.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "corvane.h"
#include "platform/memory.h"
#include "platform/tray.h"
#include "platform/tray_host.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/event_loop.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "tk/window_visibility.h"
#include "window/picture.h"

void corvane::corvane_tray_main() {
  // Closing the window hides it while the icon is in a tray (see
  // close_window). Set first, so it holds from the start of the event loop on.
  tk::invoke_on_ui([this] {
    tk::call({"wm", "protocol", window, "WM_DELETE_WINDOW",
              tk::make_command(window, [this] { close_window(); })});
  });

  // The tray's toolkit loads once the main window's first frame is out, so
  // the two never compete, and only when a tray is there to show the icon:
  // until then it would be tens of megabytes for nothing.
  tk::wait_for_idle_pass();
  platform::wait_for_tray_host();
  platform::start_tray_toolkit();

  // The menu; its actions run on this thread.
  std::vector<platform::tray_menu_item> memu{
      {"打開視窗", [this] { show_window(); }},
      {"重新啟動排程", [this] { reset_auto_book_thread(); }},
      {"退出", [this] { quit_corvane(); }},
  };

  // The program icon as it is: neither converted nor resized.
  rgba_picture image = load_picture_unscaled(corvane_icon_file);

  // The icon is made on this thread, which runs its loop below.
  auto icon = std::make_shared<platform::tray_icon>(
      "Corvane", "Corvane", platform::tray_picture{image.width, image.height, std::move(image.pixels)},
      std::move(memu));
  // The close action reads it on the UI thread.
  tk::invoke_on_ui([this, icon] { corvane_tray = icon; });

  // The console log marks the end of the tray's set-up.
  console_line("[info]背景程式已創建");
  // The start is over: the window's pictures and the tray's set-up are done.
  platform::return_free_memory();

  // This thread keeps its own reference, so the icon outlives the object's
  // teardown while the process ends.
  icon->run();
}

void corvane::close_window() {
  if (corvane_tray && corvane_tray->shown()) {
    tk::hide_window(window);
    return;
  }
  // Without an icon in a tray nothing could bring a hidden window back, so
  // closing ends the run, as it does before the tray thread has started.
  tk::destroy(window);
}

namespace {
// Long enough for a tray host to take the icon on a slow start (a
// StatusNotifier watcher answers over D-Bus, an XEmbed tray docks it).
constexpr int hidden_start_grace_ms = 4000;
}  // namespace

void corvane::watch_hidden_start() {
  if (tk::call({"wm", "state", window}) != "withdrawn") return;
  const std::string check = tk::make_command(window, [this] { show_unless_reachable(); });
  tk::call({"after", std::to_string(hidden_start_grace_ms), check});
}

void corvane::show_unless_reachable() {
  if (!tk::window_exists(window) || tk::call({"wm", "state", window}) != "withdrawn") return;
  if (corvane_tray && corvane_tray->shown()) return;
  // No icon in a tray: the hidden window would be out of reach. The icon
  // still docks if a tray host comes later, and closing then hides again.
  tk::call({"wm", "deiconify", window});
}

void corvane::show_window() {
  tk::post_to_ui([this] { tk::show_window(window); });
}

void corvane::quit_corvane() {
  // Every other window is a child of the main window and goes with it.
  tk::invoke_on_ui([this] { tk::destroy(window); });
  tk::request_quit();
}
