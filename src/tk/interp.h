#pragma once
// The one Tcl interpreter with Tk, owned by the UI thread (the thread that
// creates it). No other thread ever touches it directly: they go through
// invoke_on_ui / post_to_ui (ui_thread.h).
#include <tcl.h>

namespace tk {

// Creates the interpreter, loads Tk (which makes the root window ".") and
// removes `send`. Safe to call again: later calls do nothing.
void create_interp();
bool interp_exists();
Tcl_Interp* interp();  // throws when there is none
bool on_ui_thread();

}  // namespace tk
