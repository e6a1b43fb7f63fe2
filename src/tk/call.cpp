/*
 * Turns argument vectors into Tcl objects and runs them with Tcl_EvalObjv on the UI thread,
 * copying the result out before resetting it. The list helpers parse and build Tcl lists through
 * the object API, so no text is evaluated.
 */
#include "tk/call.h"

#include <tcl.h>

#include "tk/interp.h"
#include "tk/tcl_text.h"

namespace tk {
namespace {

Tcl_Obj* to_obj(std::string_view s) {
  // Only text that holds a NUL byte goes through to_tcl_text; other text is handed over as it is.
  if (s.find('\0') != std::string_view::npos) {
    const std::string t = to_tcl_text(s);
    return Tcl_NewStringObj(t.data(), static_cast<int>(t.size()));
  }
  return Tcl_NewStringObj(s.data(), static_cast<int>(s.size()));
}

std::string text_of(Tcl_Obj* o) {
  int len = 0;
  const char* bytes = Tcl_GetStringFromObj(o, &len);
  return from_tcl_text(std::string_view(bytes, static_cast<size_t>(len)));
}

std::string result_text(Tcl_Interp* in) { return text_of(Tcl_GetObjResult(in)); }

template <class Range>
std::string run(const Range& argv) {
  if (!on_ui_thread()) throw error("toolkit call outside the UI thread");
  Tcl_Interp* in = interp();
  std::vector<Tcl_Obj*> objs;
  objs.reserve(argv.size());
  for (const auto& a : argv) {
    Tcl_Obj* o = to_obj(a);
    // The added reference keeps each object alive through the evaluation, and the loop after it
    // releases them.
    Tcl_IncrRefCount(o);
    objs.push_back(o);
  }
  int rc = Tcl_EvalObjv(in, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
  for (auto* o : objs) Tcl_DecrRefCount(o);
  std::string out = result_text(in);
  // The reset leaves the interpreter's result empty for the next call, whether this one failed or
  // not.
  Tcl_ResetResult(in);
  if (rc != TCL_OK) throw error(out);
  return out;
}

}  // namespace

std::string call(std::initializer_list<std::string_view> argv) { return run(argv); }
std::string call(const std::vector<std::string>& argv) { return run(argv); }

std::vector<std::string> split_list(std::string_view list) {
  Tcl_Obj* o = to_obj(list);
  Tcl_IncrRefCount(o);
  int n = 0;
  Tcl_Obj** elems = nullptr;
  // Off the UI thread, or with no interpreter, parsing runs without one, and the message falls
  // back to "not a list".
  Tcl_Interp* in = interp_exists() && on_ui_thread() ? interp() : nullptr;
  if (Tcl_ListObjGetElements(in, o, &n, &elems) != TCL_OK) {
    std::string msg = in ? result_text(in) : "not a list";
    if (in) Tcl_ResetResult(in);
    Tcl_DecrRefCount(o);
    throw error(msg);
  }
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(text_of(elems[i]));
  Tcl_DecrRefCount(o);
  return out;
}

std::string join_list(const std::vector<std::string>& items) {
  Tcl_Obj* l = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(l);
  for (const auto& s : items) Tcl_ListObjAppendElement(nullptr, l, to_obj(s));
  std::string out = text_of(l);
  Tcl_DecrRefCount(l);
  return out;
}

}  // namespace tk
