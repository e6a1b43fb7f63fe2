#include "tk/interp.h"

#include <tk.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/locale_text.h"
#include "platform/toolkit_files.h"

namespace tk {
namespace {

Tcl_Interp* the_interp = nullptr;
Tcl_ThreadId ui_thread_id = nullptr;

// Failures of event-loop actions end that action only and are reported here.
int report_background_error(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  if (objc >= 2) std::fprintf(stderr, "Exception in Tk callback\n%s\n", Tcl_GetString(objv[1]));
  return TCL_OK;
}

[[noreturn]] void fail(const char* step) {
  std::string text = step;
  if (the_interp) text += std::string(": ") + Tcl_GetStringResult(the_interp);
  throw std::runtime_error(text);
}

}  // namespace

void create_interp() {
  if (the_interp) return;
  Tcl_FindExecutable(nullptr);
  // Under the plain C locale Tcl would take file names as Latin-1; UTF-8
  // reads every ASCII name the same and keeps the others intact.
  if (platform::locale_charset_is_ascii()) Tcl_SetSystemEncoding(nullptr, "utf-8");
  the_interp = Tcl_CreateInterp();
  ui_thread_id = Tcl_GetCurrentThread();
  for (const char* library : {"tcl", "tk"}) {
    const std::string folder = platform::toolkit_script_folder(library);
    if (!folder.empty())
      Tcl_SetVar(the_interp, (std::string(library) + "_library").c_str(), folder.c_str(), TCL_GLOBAL_ONLY);
  }
  if (Tcl_Init(the_interp) != TCL_OK) fail("Tcl_Init");
  if (Tk_Init(the_interp) != TCL_OK) fail("Tk_Init");
  // Nobody needs `send`; on X11 it lets any client of the display run code here.
  Tcl_DeleteCommand(the_interp, "send");
  Tcl_CreateObjCommand(the_interp, "::corvane_report_background_error", report_background_error,
                       nullptr, nullptr);
  Tcl_Obj* argv[] = {Tcl_NewStringObj("interp", -1), Tcl_NewStringObj("bgerror", -1),
                     Tcl_NewStringObj("", -1),
                     Tcl_NewStringObj("::corvane_report_background_error", -1)};
  for (auto* o : argv) Tcl_IncrRefCount(o);
  int rc = Tcl_EvalObjv(the_interp, 4, argv, TCL_EVAL_GLOBAL);
  for (auto* o : argv) Tcl_DecrRefCount(o);
  if (rc != TCL_OK) fail("interp bgerror");
}

bool interp_exists() { return the_interp != nullptr; }

Tcl_Interp* interp() {
  if (!the_interp) throw std::runtime_error("the toolkit is not started");
  return the_interp;
}

bool on_ui_thread() { return the_interp && Tcl_GetCurrentThread() == ui_thread_id; }

Tcl_ThreadId ui_thread();  // for ui_thread.cpp
Tcl_ThreadId ui_thread() { return ui_thread_id; }

}  // namespace tk
