/*
 * Picks the dialogs implementation in use and routes the public show_info, show_warning,
 * show_error and ask_* calls to it. native_boxes hands each call straight to tk_messageBox or a
 * chooser; own_boxes builds a box per call through run_message_box and gives the choosers a
 * -parent. The current implementation is made on first use under current_lock, and set_dialogs can
 * replace it at any time. Each entry point flushes the console and reads asking_window() on the
 * calling thread before the work moves to the UI thread.
 */
#include "tk/dialogs.h"

#include <mutex>

#include "common/console.h"
#include "platform/window_conventions.h"
#include "tk/asker.h"
#include "tk/call.h"
#include "tk/message_box.h"
#include "tk/ui_thread.h"

namespace tk {
namespace {

// Native boxes come to the front by themselves and never share a window.
class native_boxes : public dialogs {
 public:
  void message_box(box_kind kind, const std::string& title, const std::string& text) override {
    // Any kind other than info or warning gets the error icon.
    const char* icon = kind == box_kind::info ? "info" : kind == box_kind::warning ? "warning" : "error";
    call({"tk_messageBox", "-icon", icon, "-type", "ok", "-title", title, "-message", text});
  }
  std::string ask_open_file() override { return call({"tk_getOpenFile"}); }
  std::string ask_directory() override { return call({"tk_chooseDirectory"}); }
};

// A box of our own per call, over the window that asked (message_box.h).
class own_boxes : public dialogs {
 public:
  void message_box(box_kind kind, const std::string& title, const std::string& text) override {
    run_message_box(kind, title, text, "");
  }
  void show_box(box_kind kind, const std::string& title, const std::string& text,
                const std::string& asker) override {
    run_message_box(kind, title, text, asker);
  }
  std::string ask_open_file_for(const std::string& asker) override {
    return call({"tk_getOpenFile", "-parent", chooser_parent(asker)});
  }
  std::string ask_directory_for(const std::string& asker) override {
    return call({"tk_chooseDirectory", "-parent", chooser_parent(asker)});
  }
  std::string ask_open_file() override { return ask_open_file_for(""); }
  std::string ask_directory() override { return ask_directory_for(""); }

 private:
  // The choosers make themselves transient for their parent only while it
  // is viewable; the main window stands in for a hidden or vanished one.
  static std::string chooser_parent(const std::string& asker) {
    const std::string top = asking_toplevel(asker);
    // A hidden or destroyed asker's toplevel is not viewable, so the chooser opens over "."
    // instead.
    return call({"winfo", "viewable", top}) == "1" ? top : ".";
  }
};

std::mutex current_lock;
// Held by shared_ptr so a caller that already copied it keeps the old object alive while
// set_dialogs swaps in another.
std::shared_ptr<dialogs> current;

std::shared_ptr<dialogs> get_current() {
  std::lock_guard<std::mutex> g(current_lock);
  // Made lazily under the lock, so two threads asking at once still share one instance.
  if (!current) current = toolkit_dialogs();
  return current;
}

void box(box_kind kind, const std::string& title, const std::string& text) {
  // What the console said so far is there to read while the box waits.
  console_flush();
  // The asker is read here, on the caller's thread, because it belongs to that thread's context
  // and not to the UI thread's.
  get_current()->show_box(kind, title, text, asking_window());
}

}  // namespace

void dialogs::show_box(box_kind kind, const std::string& title, const std::string& text,
                       const std::string&) {
  // Captures by reference, which holds only because invoke_on_ui returns after the lambda has run.
  invoke_on_ui([&] { message_box(kind, title, text); });
}

// The default ignores the asker and opens the chooser without a parent.
std::string dialogs::ask_open_file_for(const std::string&) { return ask_open_file(); }
std::string dialogs::ask_directory_for(const std::string&) { return ask_directory(); }

std::shared_ptr<dialogs> toolkit_dialogs() {
  if (platform::native_message_boxes()) return std::make_shared<native_boxes>();
  return std::make_shared<own_boxes>();
}

void set_dialogs(std::shared_ptr<dialogs> d) {
  std::lock_guard<std::mutex> g(current_lock);
  current = std::move(d);
}

dialogs& current_dialogs() { return *get_current(); }

void show_info(const std::string& title, const std::string& text) { box(box_kind::info, title, text); }
void show_warning(const std::string& title, const std::string& text) {
  box(box_kind::warning, title, text);
}
void show_error(const std::string& title, const std::string& text) { box(box_kind::error, title, text); }

std::string ask_open_file() {
  console_flush();
  // A copy of the pointer, so a set_dialogs during the chooser cannot destroy the object in use.
  auto d = get_current();
  const std::string asker = asking_window();
  return invoke_on_ui([&] { return d->ask_open_file_for(asker); });
}

std::string ask_directory() {
  console_flush();
  auto d = get_current();
  const std::string asker = asking_window();
  return invoke_on_ui([&] { return d->ask_directory_for(asker); });
}

}  // namespace tk
