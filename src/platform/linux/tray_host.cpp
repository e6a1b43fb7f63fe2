// A tray host is an XEmbed system tray (the owner of the display's
// _NET_SYSTEM_TRAY_S<screen> selection) or a StatusNotifier watcher on the
// session bus: the two places the tray's icon can appear.
#include "platform/tray_host.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/bus_address.h"
#include "platform/linux/session_bus.h"

namespace platform {
namespace {

// A missed notice costs at most this long: the owners are read again then,
// and a lost session bus is looked for again.
constexpr int recheck_ms = 2000;

struct display_closer {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

class xembed_tray {
 public:
  xembed_tray() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_.get()));
    selection_ = XInternAtom(display_.get(), name.c_str(), False);
  }

  bool present() const { return display_ && XGetSelectionOwner(display_.get(), selection_) != None; }

  // A new tray tells the root window's StructureNotify listeners (MANAGER).
  void listen() {
    if (display_) XSelectInput(display_.get(), DefaultRootWindow(display_.get()), StructureNotifyMask);
  }

  int fd() const { return display_ ? ConnectionNumber(display_.get()) : -1; }

  void drain() {
    if (!display_) return;
    XEvent event;
    while (XPending(display_.get()) > 0) XNextEvent(display_.get(), &event);
  }

 private:
  std::unique_ptr<Display, display_closer> display_;
  Atom selection_ = None;
};

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

// A bus that failed is tried again after this, twice as long after each
// further failure, up to the cap: a bus that does not answer holds this
// thread for seconds each time, and is not asked every few seconds for good.
constexpr auto first_retry = std::chrono::milliseconds(recheck_ms);
constexpr auto longest_retry = std::chrono::seconds(60);

// The StatusNotifier watcher's name on the session bus. No bus, a bus that
// does not answer and a missing libdbus all count as no watcher; the bus is
// looked for again later.
class notifier_watcher {
 public:
  bool present() {
    if (!bus_ && !connect()) return false;
    try {
      return bus_->name_has_owner(watcher_name);
    } catch (const detail::bus_unavailable&) {
      lost();
      return false;
    }
  }

  int fd() const { return bus_ ? bus_->fd() : -1; }

  // Whether an owner change was heard.
  bool drain() {
    if (!bus_) return false;
    try {
      return bus_->drain();
    } catch (const detail::bus_unavailable&) {
      lost();
      return false;
    }
  }

 private:
  bool connect() {
    if (std::chrono::steady_clock::now() < next_try_) return false;
    const std::string address = detail::session_bus_address();
    if (address.empty()) return false;
    try {
      bus_.emplace(address);
      bus_->watch_owner(watcher_name);
      retry_after_ = first_retry;
      return true;
    } catch (const detail::bus_unavailable&) {
      lost();
      return false;
    }
  }

  void lost() {
    bus_.reset();
    next_try_ = std::chrono::steady_clock::now() + retry_after_;
    retry_after_ = std::min<std::chrono::milliseconds>(retry_after_ * 2, longest_retry);
  }

  std::optional<detail::session_bus> bus_;
  std::chrono::steady_clock::time_point next_try_{};
  std::chrono::milliseconds retry_after_ = first_retry;
};

}  // namespace

void wait_for_tray_host() {
  xembed_tray tray;
  tray.listen();
  notifier_watcher watcher;
  for (;;) {
    // The display first: a session bus that is slow to answer never keeps
    // an XEmbed tray that is there waiting.
    if (tray.present() || watcher.present()) return;
    // A notice that came while the bus was asked is news too.
    if (watcher.drain()) continue;
    std::vector<pollfd> fds;
    for (int fd : {tray.fd(), watcher.fd()})
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    poll(fds.data(), fds.size(), recheck_ms);
    tray.drain();
    watcher.drain();
  }
}

}  // namespace platform
