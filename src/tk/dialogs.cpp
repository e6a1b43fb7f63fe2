#include "tk/dialogs.h"

#include <mutex>

#include "common/console.h"
#include "tk/call.h"
#include "tk/ui_thread.h"

namespace tk {
namespace {

class toolkit_boxes : public dialogs {
 public:
  void message_box(box_kind kind, const std::string& title, const std::string& text) override {
    const char* icon = kind == box_kind::info ? "info" : kind == box_kind::warning ? "warning" : "error";
    call({"tk_messageBox", "-icon", icon, "-type", "ok", "-title", title, "-message", text});
  }
  std::string ask_open_file() override { return call({"tk_getOpenFile"}); }
  std::string ask_directory() override { return call({"tk_chooseDirectory"}); }
};

std::mutex current_lock;
std::shared_ptr<dialogs> current;

std::shared_ptr<dialogs> get_current() {
  std::lock_guard<std::mutex> g(current_lock);
  if (!current) current = toolkit_dialogs();
  return current;
}

void box(box_kind kind, const std::string& title, const std::string& text) {
  // What the console said so far is there to read while the box waits.
  console_flush();
  auto d = get_current();
  invoke_on_ui([&] { d->message_box(kind, title, text); });
}

}  // namespace

std::shared_ptr<dialogs> toolkit_dialogs() { return std::make_shared<toolkit_boxes>(); }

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
  auto d = get_current();
  return invoke_on_ui([&] { return d->ask_open_file(); });
}

std::string ask_directory() {
  console_flush();
  auto d = get_current();
  return invoke_on_ui([&] { return d->ask_directory(); });
}

}  // namespace tk
