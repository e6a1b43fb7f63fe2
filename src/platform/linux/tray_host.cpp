// A tray host is an XEmbed system tray (the owner of the display's
// _NET_SYSTEM_TRAY_S<screen> selection) or a StatusNotifier watcher on the
// session bus: the two places the tray's icon can appear.
#include "platform/tray_host.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// A missed notice costs at most this long: the owners are read again then.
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

}  // namespace

bool tray_host_present() { return xembed_tray().present(); }

void wait_for_tray_host() {
  xembed_tray tray;
  tray.listen();
  while (!tray.present()) {
    std::vector<pollfd> fds;
    for (int fd : {tray.fd()})
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    poll(fds.data(), fds.size(), recheck_ms);
    tray.drain();
  }
}

}  // namespace platform
