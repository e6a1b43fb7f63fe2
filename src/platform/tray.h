#pragma once
// A notification-area icon with a pop-up menu. The thread that makes the icon
// becomes its tray thread: the icon's loop runs there, every menu action runs
// there, one at a time, and nothing else of the tray may run anywhere else.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// The icon could not be made (no display for the tray, no indicator, a
// picture the tray cannot take).
class tray_unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct tray_menu_item {
  std::string text;
  std::function<void()> action;  // runs on the tray thread; a failure is reported on stderr
};

// The icon's picture as opened, RGBA, row by row.
struct tray_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Call first thing in main, before any other thread runs: settles what the
// tray's toolkit reads from the environment when it starts later (it is told
// not to probe OpenGL, which maps a driver of tens of megabytes that a tray
// icon never uses, and not to start the accessibility bridge, which can wait
// on the session bus for good). Programs the launcher starts do not see the
// change.
void prepare_tray_toolkit();

// Runs the item's action as a press in the menu does, on the calling thread:
// a failure is reported on stderr and ends that action only.
void run_menu_action(const tray_menu_item& item);

// Starts the tray's toolkit on the calling thread, which becomes the tray
// thread; loads what the tray needs first. Returns whether the toolkit could
// start; making an icon tries again and fails then.
bool start_tray_toolkit();

class tray_icon {
 public:
  // Makes the icon on the calling thread. Throws tray_unavailable.
  tray_icon(const std::string& name, const std::string& title, const tray_picture& picture,
            std::vector<tray_menu_item> menu);
  // Touches no tray resource: an icon lives until the process ends, so this
  // may run on any thread.
  ~tray_icon();
  tray_icon(const tray_icon&) = delete;
  tray_icon& operator=(const tray_icon&) = delete;

  // Runs the icon's loop on the thread that made it. Returns only after stop().
  void run();

  // Whether a tray host shows the icon now, so that the user can reach its
  // menu. Any thread.
  bool shown() const;

  // Any thread: hides the icon and ends run(). The program itself never stops
  // its icon; tests do.
  void stop();

  // Any thread, while run() is running: the menu's item texts as the tray
  // shows them, and the press of an item (returns at once, like a click).
  std::vector<std::string> menu_texts();
  void press_item(std::size_t index);

  struct state;  // shared with the tray's callbacks

 private:
  std::shared_ptr<state> state_;
};

}  // namespace platform
