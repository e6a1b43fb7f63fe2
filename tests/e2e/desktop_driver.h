#pragma once
// Driving the real program on an X display the way a user does: finding its
// windows and their widgets in the window tree (`xwininfo`), real pointer
// clicks and keys (`xdotool`), the close request a window manager would send,
// screen pixels, and screenshots saved next to the build for CI.
//
// There is no window manager under Xvfb, so every top-level window sits at
// the screen's top-left corner, the newest on top; a test closes a secondary
// window before it clicks what that window covers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/keymap.h"
#include "support/program_runner.h"

namespace e2e {

using namespace std::chrono_literals;

// One window as `xwininfo -tree` lists it.
struct x_window {
  unsigned long id = 0;
  std::string name;      // WM_NAME (UTF-8 as xwininfo shows it), empty without one
  std::string instance;  // WM_CLASS, both parts, empty without one
  std::string cls;
  int depth = 0;         // indentation in the listing
  int width = 0, height = 0;
  int x = 0, y = 0;      // on the screen
  int cx() const { return x + width / 2; }
  int cy() const { return y + height / 2; }
  int area() const { return width * height; }
  std::string hex() const {
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
  }
};

struct x_node {
  x_window w;
  std::vector<x_node> kids;
};

inline std::optional<x_window> parse_tree_line(const std::string& line) {
  const auto start = line.find("0x");
  if (start == std::string::npos || line.find_first_not_of(' ') != start) return std::nullopt;
  if (line.find("Window id:") != std::string::npos) return std::nullopt;
  x_window w;
  w.depth = static_cast<int>(start);
  w.id = std::stoul(line.substr(start), nullptr, 16);
  std::string rest = line.substr(line.find(' ', start) + 1);
  if (rest.rfind("\"", 0) == 0) {
    const auto close = rest.find("\": (");
    if (close == std::string::npos) return std::nullopt;
    w.name = rest.substr(1, close - 1);
    rest = rest.substr(close + 2);
  } else {
    const auto colon = rest.find("): (");
    if (colon == std::string::npos) return std::nullopt;
    rest = rest.substr(colon + 2);
  }
  // rest: ("instance" "Class")  WxH+X+Y  +X+Y
  const auto class_end = rest.find(')');
  if (class_end == std::string::npos) return std::nullopt;
  const std::string classes = rest.substr(1, class_end - 1);
  std::vector<std::string> quoted;
  for (std::size_t p = classes.find('"'); p != std::string::npos;) {
    const auto q = classes.find('"', p + 1);
    if (q == std::string::npos) break;
    quoted.push_back(classes.substr(p + 1, q - p - 1));
    p = classes.find('"', q + 1);
  }
  if (quoted.size() == 2) {
    w.instance = quoted[0];
    w.cls = quoted[1];
  }
  std::istringstream words(rest.substr(class_end + 1));
  std::string size, position;
  if (!(words >> size >> position)) return std::nullopt;
  char sep;
  std::istringstream sz(size);
  sz >> w.width >> sep >> w.height;
  std::istringstream pos(position);
  pos >> w.x >> w.y;
  return w;
}

inline std::vector<x_node> build_nodes(const std::vector<x_window>& flat, std::size_t& i, int depth) {
  std::vector<x_node> out;
  while (i < flat.size() && flat[i].depth == depth) {
    x_node n{flat[i++], {}};
    if (i < flat.size() && flat[i].depth > depth) n.kids = build_nodes(flat, i, flat[i].depth);
    out.push_back(std::move(n));
  }
  return out;
}

// The windows below `which` ("-root" or a window id), as a tree.
inline std::vector<x_node> tree_below(const std::string& which) {
  std::vector<std::string> argv{"xwininfo", "-tree"};
  if (which == "-root") argv.push_back("-root");
  else argv.insert(argv.end(), {"-id", which});
  std::istringstream in(run_and_read(argv));
  std::vector<x_window> flat;
  for (std::string line; std::getline(in, line);)
    if (auto w = parse_tree_line(line)) flat.push_back(*w);
  std::size_t i = 0;
  return flat.empty() ? std::vector<x_node>{} : build_nodes(flat, i, flat.front().depth);
}

inline bool viewable(unsigned long id) {
  return run_and_read({"xwininfo", "-id", std::to_string(id)}).find("Map State: IsViewable") !=
         std::string::npos;
}

// Shown top-level windows with this title and, when given, this class or
// instance name (message boxes are of the class "Dialog").
inline std::vector<x_window> shown_windows(const std::string& title, const std::string& cls = "") {
  std::vector<x_window> out;
  for (const auto& n : tree_below("-root"))
    if (n.w.name == title && (cls.empty() || n.w.cls == cls || n.w.instance == cls) && viewable(n.w.id))
      out.push_back(n.w);
  return out;
}

inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 20s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// The first shown window with this title (and class) that is not in `seen`;
// it is added to `seen`.
inline std::optional<x_window> wait_for_new(const std::string& title, std::set<unsigned long>& seen,
                                            const std::string& cls = "",
                                            std::chrono::milliseconds deadline = 20s) {
  std::optional<x_window> found;
  eventually(
      [&] {
        for (const auto& w : shown_windows(title, cls))
          if (!seen.count(w.id)) {
            found = w;
            return true;
          }
        return false;
      },
      deadline);
  if (found) seen.insert(found->id);
  return found;
}

inline std::optional<x_window> wait_for_shown(const std::string& title, const std::string& cls = "",
                                              std::chrono::milliseconds deadline = 20s) {
  std::set<unsigned long> none;
  return wait_for_new(title, none, cls, deadline);
}

inline bool gone(unsigned long id) {
  for (const auto& n : tree_below("-root"))
    if (n.w.id == id) return !viewable(id);
  return true;
}

// The widgets of a Tk top-level: the children of its one wrapper window.
inline std::vector<x_node> widgets_of(const x_window& top) {
  auto below = tree_below(std::to_string(top.id));
  if (below.size() != 1) return {};
  return below.front().kids;
}

inline std::vector<x_window> windows_of(const std::vector<x_node>& nodes) {
  std::vector<x_window> out;
  for (const auto& n : nodes) out.push_back(n.w);
  return out;
}

inline std::vector<x_window> sorted_by_x(std::vector<x_window> v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  return v;
}

inline std::vector<x_window> sorted_by_y(std::vector<x_window> v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
  return v;
}

// ---- input ----------------------------------------------------------------

inline void click_at(int x, int y) {
  // A pointer already there would not move, and --sync would wait out its
  // time-out for a motion that never comes: it moves off first.
  run_and_read({"xdotool", "mousemove", std::to_string(x + 1), std::to_string(y + 1)});
  run_and_read({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
  run_and_read({"xdotool", "click", "1"});
}

// Clicks the middle of the part of `w` that lies inside `clip` (a widget
// larger than its parent frame is cut off at the frame's edge).
inline void click(const x_window& w, const std::optional<x_window>& clip = std::nullopt) {
  int left = w.x, top = w.y, right = w.x + w.width, bottom = w.y + w.height;
  if (clip) {
    left = std::max(left, clip->x);
    top = std::max(top, clip->y);
    right = std::min(right, clip->x + clip->width);
    bottom = std::min(bottom, clip->y + clip->height);
  }
  click_at((left + right) / 2, (top + bottom) / 2);
}

// Gives the top-level the keyboard focus, then types. xdotool reads its text
// in the locale it runs in, so UTF-8 is named. Characters missing from the
// keymap get keys of their own first, so xdotool never remaps a key mid-type.
inline void type_into(const x_window& top, const std::string& text) {
  ASSERT_TRUE(test_support::map_keys_for(text));
  run_and_read({"xdotool", "windowfocus", "--sync", std::to_string(top.id)});
  run_and_read({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "30", text});
}

inline void press_key(const x_window& top, const std::string& key) {
  run_and_read({"xdotool", "windowfocus", "--sync", std::to_string(top.id)});
  run_and_read({"xdotool", "key", "--clearmodifiers", key});
}

// What a window manager sends when the title-bar close button is pressed;
// xdotool cannot send it.
inline void request_close(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
}

// Closes a secondary window with the close request and waits until it is gone.
inline void close_window(const x_window& w) {
  request_close(w.id);
  EXPECT_TRUE(eventually([&] { return gone(w.id); }, 10s)) << "window " << w.name << " did not close";
}

inline void screenshot(const std::string& name);

// Waits for a new message box with this title, answers it with Return and
// waits until it is gone; saves the screen first when `picture` names a
// screenshot. False when no box came.
inline bool answer_box(const std::string& title, std::set<unsigned long>& seen,
                       const std::string& picture = "", std::chrono::milliseconds deadline = 20s) {
  auto box = wait_for_new(title, seen, "Dialog", deadline);
  if (!box) return false;
  if (!picture.empty()) screenshot(picture);
  press_key(*box, "Return");
  return eventually([&] { return gone(box->id); }, 10s);
}

// Answers Tk's folder chooser with `folder`: the typed path and Return move
// the chooser into the folder, a further Return (empty selection) takes it.
inline bool answer_folder_chooser(const std::string& folder) {
  auto chooser = wait_for_shown("Choose Directory", "TkChooseDir");
  if (!chooser) return false;
  type_into(*chooser, folder);
  for (int i = 0; i < 3; ++i) {
    press_key(*chooser, "Return");
    if (eventually([&] { return !viewable(chooser->id); }, 3s)) return true;
  }
  return false;
}

// ---- the screen ------------------------------------------------------------

// The colour of a screen pixel as 0xRRGGBB.
inline unsigned long pixel_at(int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return ~0ul;
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long p = img ? XGetPixel(img, 0, 0) & 0xffffff : ~0ul;
  if (img) XDestroyImage(img);
  XCloseDisplay(d);
  return p;
}

// The share of the rectangle's pixels that differ from `colour`.
inline double share_unlike(const x_window& r, unsigned long colour) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  XImage* img = XGetImage(d, DefaultRootWindow(d), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
  long differ = 0;
  if (img) {
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        if ((XGetPixel(img, x, y) & 0xffffff) != colour) ++differ;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return r.area() > 0 ? static_cast<double>(differ) / r.area() : 0;
}

// Saves the whole screen as <build>/screenshots/<name>.png for CI.
inline void screenshot(const std::string& name) {
  const std::string folder = std::string(CORVANE_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + name + ".png";
  std::filesystem::remove(file);
  run_and_read({"import", "-window", "root", file});
  EXPECT_TRUE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0)
      << "no screenshot " << file;
}

// ---- the main window -------------------------------------------------------

struct main_window_layout {
  x_window top;
  x_window canvas;
  std::vector<x_window> picture_buttons;  // left to right
  x_window tool_bar;
  std::vector<x_window> tool_buttons;  // left to right: settings, refresh, About
};

// The program's main window: a top-level titled "Corvane" of Tk's class (the
// tray icon window carries the same title), with its canvas of six picture
// buttons and its tool bar of three buttons.
inline std::optional<main_window_layout> find_main_window() {
  for (const auto& w : shown_windows("Corvane", "Tk")) {
    main_window_layout m;
    m.top = w;
    bool have_canvas = false, have_bar = false;
    for (const auto& part : widgets_of(w)) {
      if (part.kids.size() == 6) {
        m.canvas = part.w;
        m.picture_buttons = sorted_by_x(windows_of(part.kids));
        have_canvas = true;
      } else if (part.kids.size() == 3) {
        m.tool_bar = part.w;
        m.tool_buttons = sorted_by_x(windows_of(part.kids));
        have_bar = true;
      }
    }
    if (have_canvas && have_bar) return m;
  }
  return std::nullopt;
}

inline std::optional<main_window_layout> wait_for_main_window(std::chrono::milliseconds deadline = 30s) {
  std::optional<main_window_layout> m;
  eventually([&] { return (m = find_main_window()).has_value(); }, deadline);
  return m;
}

// Picture buttons, in the order of the main window's row.
enum picture_button { open_book = 0, add_book, quick_search, browser, cache, schedule };
// Tool buttons, left to right on screen.
enum tool_button { settings = 0, refresh, about };

// Clicks a button of the main window and waits for the window it opens.
inline std::optional<x_window> open_from(const x_window& button, const std::string& title,
                                         const std::string& cls = "") {
  std::set<unsigned long> before;
  for (const auto& w : shown_windows(title, cls)) before.insert(w.id);
  click(button);
  return wait_for_new(title, before, cls);
}

// ---- the schedule editor ---------------------------------------------------

// The editor: a list frame on the left (heading, list) and a frame on the
// right holding, top to bottom, the selection label, the help text, the
// weekly entry, the one-time entry and the add button.
struct editor_parts {
  x_window list_frame, list;
  x_window info_frame, weekly_entry, once_entry, add_button;
};

inline std::optional<editor_parts> find_editor_parts(const x_window& editor) {
  editor_parts e;
  bool left = false, right = false;
  for (const auto& frame : widgets_of(editor)) {
    auto kids = sorted_by_y(windows_of(frame.kids));
    if (kids.size() == 2) {
      e.list_frame = frame.w;
      e.list = kids[1];
      left = true;
    } else if (kids.size() == 5) {
      e.info_frame = frame.w;
      e.weekly_entry = kids[2];
      e.once_entry = kids[3];
      e.add_button = kids[4];
      right = true;
    }
  }
  if (!left || !right) return std::nullopt;
  return e;
}

}  // namespace e2e
