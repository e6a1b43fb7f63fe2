#include "tk/ui_thread.h"

#include <cstdio>
#include <stdexcept>

namespace tk {

Tcl_ThreadId ui_thread();

namespace {

struct ui_event {
  Tcl_Event header;
  std::function<void()>* fn;
};

int run_ui_event(Tcl_Event* event, int flags) {
  // Tk services the queue with only window events while it waits for a new
  // window to appear (and with only idle events in "update idletasks");
  // handed-over work must not run in the middle of that.
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  auto* e = reinterpret_cast<ui_event*>(event);
  std::function<void()>* fn = e->fn;
  try {
    (*fn)();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "Exception in posted action\n%s\n", ex.what());
  }
  delete fn;
  return 1;
}

}  // namespace

void post_to_ui(std::function<void()> fn) {
  if (!interp_exists()) throw std::runtime_error("the toolkit is not started");
  auto* e = reinterpret_cast<ui_event*>(Tcl_Alloc(sizeof(ui_event)));
  e->header.proc = run_ui_event;
  e->header.nextPtr = nullptr;
  e->fn = new std::function<void()>(std::move(fn));
  Tcl_ThreadQueueEvent(ui_thread(), &e->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(ui_thread());
}

}  // namespace tk
