/*
 * Reads and writes global Tcl variables by name through the shared interpreter, so values are
 * stored as objects and never evaluated as scripts. Each accessor first checks that it runs on the
 * UI thread. An interpreter failure becomes a thrown error, after its message is copied and the
 * interpreter result is cleared. List variables are built element by element as list objects and
 * read back by splitting the variable's text.
 */
#include "tk/vars.h"

#include <tcl.h>

#include "tk/call.h"
#include "tk/interp.h"
#include "tk/tcl_text.h"

namespace tk {
namespace {
// Incremented before use, so the first suffix is 1: base "text" first gives "::corvane_text1".
unsigned long next_var = 0;

// The length is passed explicitly, so a zero byte inside the converted text is kept.
Tcl_Obj* str(const std::string& s) {
  const std::string t = to_tcl_text(s);
  return Tcl_NewStringObj(t.data(), static_cast<int>(t.size()));
}

void check_ui() {
  if (!on_ui_thread()) throw error("toolkit variable used outside the UI thread");
}
}  // namespace

std::string new_var_name(const std::string& base) {
  return "::corvane_" + base + std::to_string(++next_var);
}

void set_var(const std::string& name, const std::string& value) {
  check_ui();
  // TCL_GLOBAL_ONLY resolves the name at global scope whatever call frame is active. On failure
  // the result is reset so the message does not linger into the next call.
  if (!Tcl_SetVar2Ex(interp(), name.c_str(), nullptr, str(value), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    std::string msg = Tcl_GetStringResult(interp());
    Tcl_ResetResult(interp());
    throw error(msg);
  }
}

std::string get_var(const std::string& name) {
  check_ui();
  Tcl_Obj* v = Tcl_GetVar2Ex(interp(), name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!v) {
    std::string msg = Tcl_GetStringResult(interp());
    Tcl_ResetResult(interp());
    throw error(msg);
  }
  int len = 0;
  // The length comes from the object itself, so the view spans the whole value even past a zero
  // byte.
  const char* b = Tcl_GetStringFromObj(v, &len);
  return from_tcl_text(std::string_view(b, static_cast<size_t>(len)));
}

void set_list_var(const std::string& name, const std::vector<std::string>& items) {
  check_ui();
  Tcl_Obj* l = Tcl_NewListObj(0, nullptr);
  for (const auto& s : items) Tcl_ListObjAppendElement(nullptr, l, str(s));
  if (!Tcl_SetVar2Ex(interp(), name.c_str(), nullptr, l, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    std::string msg = Tcl_GetStringResult(interp());
    Tcl_ResetResult(interp());
    throw error(msg);
  }
}

// The list is parsed from the variable's string form, so an unset name throws just as get_var
// does.
std::vector<std::string> get_list_var(const std::string& name) { return split_list(get_var(name)); }

}  // namespace tk
