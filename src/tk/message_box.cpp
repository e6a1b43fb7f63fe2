#include "tk/message_box.h"

#include <tcl.h>

#include <algorithm>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include "tk/asker.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"

namespace tk {
namespace {

struct open_box {
  std::string path;
  std::string button;
  std::string owner;         // the window it is transient for, "" while it stands alone
  std::string focus_before;  // where the focus goes back when the last box closes
  std::string grab_before;   // a grab the boxes took over (a modal window's)
};

std::vector<open_box> boxes;  // UI thread, oldest first
std::set<std::string> watched_owners;  // windows whose going away moves their boxes

const char* icon_image(box_kind kind) {
  switch (kind) {
    case box_kind::info:
      return "::tk::icons::information";
    case box_kind::warning:
      return "::tk::icons::warning";
    case box_kind::error:
      break;
  }
  return "::tk::icons::error";
}

const char* icon_bitmap(box_kind kind) {
  return kind == box_kind::info ? "info" : kind == box_kind::warning ? "warning" : "error";
}

bool viewable(const std::string& window) {
  return window_exists(window) && call({"winfo", "viewable", window}) == "1";
}

int number(std::initializer_list<std::string_view> argv) { return std::stoi(call(argv)); }

// The newest box holds the grab and the focus. A grab fails while the box is
// not yet viewable; its <Map> binding tries again.
void take_focus_and_grab(const open_box& box) {
  if (!viewable(box.path)) return;
  try {
    call({"grab", "set", box.path});
  } catch (const error&) {
    // Another application holds a global grab; the box still works once it ends.
  }
  call({"focus", "-force", box.button});
}

void place_over(const std::string& box, const std::string& over) {
  call({"update", "idletasks"});
  const int width = number({"winfo", "reqwidth", box});
  const int height = number({"winfo", "reqheight", box});
  const int screen_width = number({"winfo", "screenwidth", box});
  const int screen_height = number({"winfo", "screenheight", box});
  int x = (screen_width - width) / 2;
  int y = (screen_height - height) / 2;
  if (viewable(over)) {
    x = number({"winfo", "rootx", over}) + (number({"winfo", "width", over}) - width) / 2;
    y = number({"winfo", "rooty", over}) + (number({"winfo", "height", over}) - height) / 2;
  }
  x = std::clamp(x, 0, std::max(0, screen_width - width));
  y = std::clamp(y, 0, std::max(0, screen_height - height));
  call({"wm", "geometry", box, "+" + std::to_string(x) + "+" + std::to_string(y)});
}

// The newest box comes above the windows a window manager may have stacked
// over it, and holds the focus and the grab.
void bring_newest_forward() {
  if (boxes.empty()) return;
  if (viewable(boxes.back().path)) call({"raise", boxes.back().path});
  take_focus_and_grab(boxes.back());
}

// Makes `box` transient for the main window while that is shown, else lets it
// stand alone: a box transient for a hidden window is hidden with it.
void give_to_main_window(open_box& box) {
  box.owner = viewable(".") ? "." : "";
  if (window_exists(box.path)) call({"wm", "transient", box.path, box.owner});
}

// Runs while `owner` is being destroyed, before the toolkit drops the
// transient link (and with it the box's place above the program's windows):
// its boxes pass to the main window and the newest keeps the focus and grab.
// Whatever waits on them still gets its answer when the user closes them.
void owner_gone(const std::string& owner) {
  watched_owners.erase(owner);
  bool moved = false;
  for (open_box& box : boxes)
    if (box.owner == owner) {
      give_to_main_window(box);
      moved = true;
    }
  if (moved) bring_newest_forward();
}

void watch_owner(const std::string& owner) {
  if (owner.empty() || owner == "." || !watched_owners.insert(owner).second) return;
  on_destroy(owner, [owner] { owner_gone(owner); });
}

void close_box(const std::string& path) {
  const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const open_box& b) { return b.path == path; });
  if (it == boxes.end()) return;
  const open_box box = *it;
  if (boxes.size() == 1) {
    // The focus goes back before the window goes, or the window manager
    // hands it elsewhere first.
    if (!box.focus_before.empty() && window_exists(box.focus_before)) call({"focus", box.focus_before});
  }
  if (window_exists(box.path)) {
    call({"grab", "release", box.path});
    destroy(box.path);  // its destroy handler takes it off the list and wakes the waiter
  }
  if (!boxes.empty()) {
    bring_newest_forward();
  } else if (!box.grab_before.empty() && viewable(box.grab_before)) {
    try {
      call({"grab", "set", box.grab_before});
    } catch (const error&) {
    }
  }
}

}  // namespace

std::string open_message_box(box_kind kind, const std::string& title, const std::string& text,
                             const std::string& asker, std::function<void()> closed) {
  // A main window about to appear (at the start) is mapped first, so the box
  // can belong to it.
  call({"update", "idletasks"});
  // A hidden or vanished asker leaves the box to the main window, and a
  // hidden main window to the middle of the screen.
  std::string over = asking_toplevel(asker);
  if (!viewable(over)) over = ".";
  open_box box;
  box.path = child_path(".", "message_box");
  box.focus_before = call({"focus"});
  if (!boxes.empty()) {
    box.focus_before = boxes.front().focus_before;
    box.grab_before = boxes.front().grab_before;
  } else {
    box.grab_before = call({"grab", "current", "."});
    if (box.grab_before.find(' ') != std::string::npos) box.grab_before.clear();
  }

  const std::string& w = box.path;
  call({"toplevel", w, "-class", "Dialog"});
  call({"wm", "withdraw", w});
  call({"wm", "title", w, title});
  call({"wm", "iconname", w, "Dialog"});
  call({"wm", "resizable", w, "0", "0"});
  if (viewable(over)) {
    call({"wm", "transient", w, over});
    box.owner = over;
    watch_owner(over);
  }
  call({"wm", "attributes", w, "-type", "dialog"});

  const std::string bottom = w + ".bot", top = w + ".top";
  call({"ttk::frame", bottom});
  call({"grid", "anchor", bottom, "center"});
  call({"pack", bottom, "-side", "bottom", "-fill", "both"});
  call({"ttk::frame", top});
  call({"pack", top, "-side", "top", "-fill", "both", "-expand", "1"});

  const std::string message = w + ".msg", icon = w + ".bitmap";
  call({"ttk::label", message, "-anchor", "nw", "-justify", "left", "-wraplength", "3i", "-font",
        "TkCaptionFont", "-text", text});
  if (call({"image", "names"}).find(icon_image(kind)) != std::string::npos)
    call({"ttk::label", icon, "-image", icon_image(kind)});
  else
    call({"label", icon, "-bitmap", icon_bitmap(kind)});
  call({"grid", icon, message, "-in", top, "-sticky", "news", "-padx", "2m", "-pady", "2m"});
  call({"grid", "configure", icon, "-sticky", "nw"});
  call({"grid", "columnconfigure", top, "1", "-weight", "1"});
  call({"grid", "rowconfigure", top, "0", "-weight", "1"});

  const std::string path = box.path;
  const std::string close = make_command(w, [path] { close_box(path); });
  box.button = w + ".ok";
  call({"ttk::button", box.button, "-text", "OK", "-default", "active", "-command", close});
  call({"grid", box.button, "-in", bottom, "-row", "0", "-column", "0", "-padx", "3m", "-pady", "2m",
        "-sticky", "ew"});
  call({"wm", "protocol", w, "WM_DELETE_WINDOW", close});
  for (const char* key : {"<Return>", "<KP_Enter>", "<Escape>"}) call({"bind", w, key, close});

  on_destroy(w, [path, closed = std::move(closed)] {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [&](const open_box& b) { return b.path == path; }),
                boxes.end());
    if (closed) closed();
  });
  // Focus and grab once it can take them; only the newest box takes them.
  bind(w, "<Map>", [path] {
    if (!boxes.empty() && boxes.back().path == path) take_focus_and_grab(boxes.back());
  });
  boxes.push_back(box);

  place_over(w, over);
  call({"wm", "deiconify", w});
  call({"raise", w});
  take_focus_and_grab(box);
  return box.path;
}

void run_message_box(box_kind kind, const std::string& title, const std::string& text,
                     const std::string& asker) {
  if (on_ui_thread()) {
    bool done = false;
    open_message_box(kind, title, text, asker, [&done] { done = true; });
    while (!done) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    // Off the screen now: what follows may hold this thread (a restart's
    // pause), and a box still drawn would take the next key press.
    call({"update", "idletasks"});
    return;
  }
  auto shut = std::make_shared<std::promise<void>>();
  std::future<void> gone = shut->get_future();
  invoke_on_ui([&] { open_message_box(kind, title, text, asker, [shut] { shut->set_value(); }); });
  gone.wait();
}

void boxes_stand_alone(const std::string& owner) {
  for (open_box& box : boxes)
    if (box.owner == owner && window_exists(box.path)) {
      box.owner.clear();
      call({"wm", "transient", box.path, ""});
    }
}

std::vector<std::string> open_message_boxes() {
  std::vector<std::string> out;
  for (const auto& b : boxes) out.push_back(b.path);
  return out;
}

}  // namespace tk
