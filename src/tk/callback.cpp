/*
 * Registers C++ callbacks as uniquely named Tcl commands owned by a window, and runs cleanup when
 * that window goes. record_for attaches one StructureNotify handler per window path, and
 * make_command and on_destroy add to that path's record. On DestroyNotify, window_event removes
 * the record and the handler, runs the destroy functions, then deletes the commands, whose delete
 * procedure frees each holder. No lock guards this state, so it is used on the UI thread.
 */
#include "tk/callback.h"

#include <tk.h>

#include <map>
#include <memory>

#include "tk/asker.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "tk/tcl_text.h"

namespace tk {
namespace {

struct command_holder {
  std::shared_ptr<callback> fn;
  std::string owner;  // the window a box opened by the callback belongs to
};

struct window_record {
  std::vector<std::string> commands;
  std::vector<std::function<void()>> on_destroy;
};

std::map<std::string, window_record> records;  // UI thread only
unsigned long next_id = 0;
// Raised for each command created and lowered by its delete procedure, so it counts the commands
// not yet deleted.
int live_commands = 0;

int run_command(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  // The copy keeps the function alive even if its window (and so this very
  // command) is destroyed while it runs.
  auto* holder = static_cast<command_holder*>(data);
  std::shared_ptr<callback> fn = holder->fn;
  // Boxes opened while the callback runs belong to the command's owner window. The scope restores
  // the previous asker on return.
  asker_scope asking(holder->owner);
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(objc > 0 ? objc - 1 : 0));
  // objv[0] is the command name itself, so the callback sees only the arguments after it.
  for (int i = 1; i < objc; ++i) {
    int len = 0;
    const char* b = Tcl_GetStringFromObj(objv[i], &len);
    args.push_back(from_tcl_text(std::string_view(b, static_cast<size_t>(len))));
  }
  try {
    const std::string out = to_tcl_text((*fn)(args));
    Tcl_SetObjResult(in, Tcl_NewStringObj(out.data(), static_cast<int>(out.size())));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(in, Tcl_NewStringObj(e.what(), -1));
    return TCL_ERROR;
  }
}

void delete_command(ClientData data) {
  delete static_cast<command_holder*>(data);
  --live_commands;
}

void window_event(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  auto* path = static_cast<std::string*>(data);
  auto it = records.find(*path);
  if (it == records.end()) return;
  // The record is moved out and erased before the handlers run, so nothing they do can change the
  // record being walked.
  window_record rec = std::move(it->second);
  records.erase(it);
  Tk_Window w = Tk_NameToWindow(interp(), path->c_str(), Tk_MainWindow(interp()));
  if (w) Tk_DeleteEventHandler(w, StructureNotifyMask, window_event, data);
  delete path;
  for (auto& f : rec.on_destroy) {
    try {
      f();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Exception in destroy handler\n%s\n", e.what());
    }
  }
  // Commands are deleted last, so the destroy functions still find them; each deletion calls
  // delete_command.
  for (const auto& c : rec.commands) Tcl_DeleteCommand(interp(), c.c_str());
}

window_record& record_for(const std::string& window) {
  auto it = records.find(window);
  if (it != records.end()) return it->second;
  Tk_Window main = Tk_MainWindow(interp());
  Tk_Window w = main ? Tk_NameToWindow(interp(), window.c_str(), main) : nullptr;
  if (!w) {
    std::string msg = Tcl_GetStringResult(interp());
    Tcl_ResetResult(interp());
    throw error(msg.empty() ? "bad window path name \"" + window + "\"" : msg);
  }
  // The heap-allocated path is the handler's client data, and window_event frees it on
  // destruction.
  Tk_CreateEventHandler(w, StructureNotifyMask, window_event, new std::string(window));
  return records[window];
}

}  // namespace

std::string make_command(const std::string& owner_window, callback fn) {
  window_record& rec = record_for(owner_window);
  std::string name = "::corvane_cb" + std::to_string(++next_id);
  auto* holder = new command_holder{std::make_shared<callback>(std::move(fn)), owner_window};
  Tcl_CreateObjCommand(interp(), name.c_str(), run_command, holder, delete_command);
  ++live_commands;
  rec.commands.push_back(name);
  return name;
}

std::string make_command(const std::string& owner_window, std::function<void()> fn) {
  return make_command(owner_window, callback([fn = std::move(fn)](const std::vector<std::string>&) {
                        fn();
                        return std::string();
                      }));
}

void bind(const std::string& window, const std::string& event, std::function<void()> fn) {
  std::string cmd = make_command(window, std::move(fn));
  call({"bind", window, event, cmd});
}

void on_destroy(const std::string& window, std::function<void()> fn) {
  record_for(window).on_destroy.push_back(std::move(fn));
}

int live_command_count() { return live_commands; }

}  // namespace tk
