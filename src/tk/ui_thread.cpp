#include "tk/ui_thread.h"

#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>

#include "tk/asker.h"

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

using idle_signal = std::shared_ptr<std::promise<void>>;

void signal_idle(ClientData data) {
  auto* signal = static_cast<idle_signal*>(data);
  (*signal)->set_value();
  delete signal;
}

}  // namespace

void wait_for_idle_pass() {
  if (on_ui_thread()) return;
  auto signal = std::make_shared<std::promise<void>>();
  auto passed = signal->get_future();
  // Queued behind the idle work already pending, which Tk runs in order.
  post_to_ui([signal] { Tcl_DoWhenIdle(signal_idle, new idle_signal(signal)); });
  passed.wait();
}

void post_to_ui(std::function<void()> fn) {
  if (!interp_exists()) throw std::runtime_error("the toolkit is not started");
  auto* e = reinterpret_cast<ui_event*>(Tcl_Alloc(sizeof(ui_event)));
  e->header.proc = run_ui_event;
  e->header.nextPtr = nullptr;
  // The work runs as the poster's window asked it, not as whichever callback
  // happens to be running on the UI thread when it comes (a box open there
  // runs the event loop inside its callback).
  e->fn = new std::function<void()>([asker = asking_window(), fn = std::move(fn)] {
    asker_scope asking(asker);
    fn();
  });
  Tcl_ThreadQueueEvent(ui_thread(), &e->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(ui_thread());
}

}  // namespace tk
