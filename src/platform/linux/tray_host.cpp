// A tray host is an XEmbed system tray (the owner of the display's
// _NET_SYSTEM_TRAY_S<screen> selection) or a StatusNotifier watcher on the
// session bus: the two places the tray's icon can appear.
#include "platform/tray_host.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The StatusNotifier watcher's name on the session bus. A bus that cannot be
// reached counts as no watcher; it is looked for again later.
class notifier_watcher {
 public:
  notifier_watcher() { connect(); }

  bool present() {
    if (!bus_) return false;
    try {
      return bus_->name_has_owner(watcher_name);
    } catch (const detail::bus_error&) {
      bus_.reset();
      return false;
    }
  }

  int fd() const { return bus_ ? bus_->fd() : -1; }

  // Whether a notice came; a lost bus is reconnected.
  bool drain() {
    if (!bus_) {
      connect();
      return bus_.has_value();
    }
    try {
      return bus_->drain();
    } catch (const detail::bus_error&) {
      bus_.reset();
      return false;
    }
  }

 private:
  void connect() {
    const std::string address = detail::session_bus_address();
    if (address.empty()) return;
    try {
      bus_.emplace(address);
      bus_->add_match(std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',") +
                      "member='NameOwnerChanged',arg0='" + watcher_name + "'");
    } catch (const detail::bus_error&) {
      bus_.reset();
    }
  }

  std::optional<detail::session_bus> bus_;
};

}  // namespace

void wait_for_tray_host() {
  xembed_tray tray;
  tray.listen();
  notifier_watcher watcher;
  for (;;) {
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
