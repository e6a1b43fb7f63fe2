// The tool bar's buttons keep their colour with the mouse pointer on them:
// the real pointer is moved onto each one and the screen's pixels read once
// Tk has drawn the button as entered. It moves the display's pointer and
// reads its pixels, so it runs alone (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include "support/program_runner.h"
#include "tk/call.h"
#include "window/main_window_support.h"

// After the test headers: Xlib's macros (None, Status) clash with theirs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

unsigned long pixel_at(int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return ~0ul;
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long p = img ? XGetPixel(img, 0, 0) & 0xffffff : ~0ul;
  if (img) XDestroyImage(img);
  XCloseDisplay(d);
  return p;
}

int number(std::initializer_list<std::string_view> argv) { return std::stoi(tk::call(argv)); }

TEST_F(main_window_test, tool_bar_buttons_keep_their_colour_under_the_mouse) {
  corvane& p = build(std::nullopt);
  settle();
  const std::vector<std::string> buttons = tk::split_list(tk::call({"winfo", "children", p.tool_bar}));
  ASSERT_EQ(buttons.size(), 3u);
  for (const std::string& b : buttons) {
    SCOPED_TRACE(b);
    EXPECT_EQ(tk::call({b, "cget", "-activebackground"}), tk::call({b, "cget", "-background"}));
    EXPECT_EQ(tk::call({b, "cget", "-activeforeground"}), tk::call({b, "cget", "-foreground"}));
    const int x = number({"winfo", "rootx", b}), y = number({"winfo", "rooty", b});
    const int w = number({"winfo", "width", b}), h = number({"winfo", "height", b});
    run_and_read({"xdotool", "mousemove", "--sync", std::to_string(x + w / 2), std::to_string(y + h / 2)});
    // Tk marks the button active on <Enter> and draws it at idle time.
    ASSERT_TRUE(pump_until([&] { return tk::call({b, "cget", "-state"}) == "active"; }))
        << "the pointer did not enter the button";
    tk::call({"update", "idletasks"});
    tk::call({"update"});
    // Inside the groove border, clear of the picture or text.
    EXPECT_EQ(pixel_at(x + 5, y + 5), 0x85e2ffu) << std::hex << "got 0x" << pixel_at(x + 5, y + 5);
    EXPECT_EQ(pixel_at(x + w - 6, y + h - 6), 0x85e2ffu);
  }
}

}  // namespace
