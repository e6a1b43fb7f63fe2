// The toolkit on Windows: it starts with its script libraries, a secondary
// window keeps the size it was given, a window icon comes from its ICO file,
// and the main window's frame takes the dark title bar request.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/dark_title_bar.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "tk/widgets.h"
#include "window/picture.h"

namespace {

TEST(ToolkitOnWindows, KeepsGivenSizesTakesIconFilesAndDarkensTheFrame) {
  tk::create_interp();
  const std::string window = tk::make_toplevel(".", "設定", "200x100");
  // Contents that ask for far more than the window was given.
  tk::call({"label", window + ".wide", "-text", std::string(200, 'W')});
  tk::call({"pack", window + ".wide"});
  tk::call({"update", "idletasks"});
  ASSERT_GT(std::stoi(tk::call({"winfo", "reqwidth", window})), 200);

  tk::grow_to_fit(window);
  tk::call({"update", "idletasks"});
  EXPECT_EQ(tk::call({"wm", "geometry", window}).substr(0, 7), "200x100");

  // The icon sits on the frame that the toolkit wraps around the window.
  tk::call({"update"});
  HWND frame = reinterpret_cast<HWND>(std::stoull(tk::call({"wm", "frame", window}), nullptr, 0));
  auto big_icon = [&] { return reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_BIG, 0)); };
  const HICON before = big_icon();
  const std::string icon = std::string(CORVANE_SOURCE_DIR) + "/assets/Corvane.ico";
  set_window_icon(window, icon);
  EXPECT_NE(big_icon(), nullptr);
  EXPECT_NE(big_icon(), before);
  EXPECT_ANY_THROW(set_window_icon(window, std::string(CORVANE_SOURCE_DIR) + "/assets/missing.ico"));

  tk::call({"update"});
  EXPECT_TRUE(platform::set_dark_title_bar(tk::call({"winfo", "id", "."})));
}

}  // namespace
