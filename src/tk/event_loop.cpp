/*
 * run_event_loop handles events one at a time until request_quit sets the shared flag or Tk has no
 * main window left.
 */
#include "tk/event_loop.h"

#include <tk.h>

#include <atomic>

namespace tk {
namespace {
std::atomic<bool> quit{false};
}

void run_event_loop() {
  while (!quit.load() && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

void request_quit() {
  quit.store(true);
}

bool quit_requested() { return quit.load(); }

void process_pending_events() {
  while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
  }
}

}  // namespace tk
