#pragma once
// Helpers for the tests of the quick-search, progress and cache windows.
// Nothing here reads the X input focus: tests run side by side on one display,
// and another process may hold it at any moment.
#include <Magick++.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tk/call.h"
#include "tk/callback.h"

namespace test_windows {

// A small icon file where the program looks for a window icon.
inline void make_icon(const std::string& path) {
  Magick::InitializeMagick(nullptr);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Magick::Image icon(Magick::Geometry(16, 16), Magick::Color("red"));
  icon.magick("ICO");
  icon.write(path);
}

// The toplevel windows directly under `parent`.
inline std::vector<std::string> child_toplevels(const std::string& parent) {
  std::vector<std::string> out;
  for (const auto& w : tk::split_list(tk::call({"winfo", "children", parent})))
    if (tk::call({"winfo", "class", w}) == "Toplevel") out.push_back(w);
  return out;
}

inline bool exists(const std::string& window) { return tk::call({"winfo", "exists", window}) == "1"; }

inline std::string text_of(const std::string& widget) { return tk::call({widget, "cget", "-text"}); }

// The widget gains / loses the keyboard focus, as its bindings see it.
// (The window must be on screen for the toolkit to pass focus events on.)
inline void focus_in(const std::string& widget) {
  tk::call({"update"});
  tk::call({"event", "generate", widget, "<FocusIn>", "-detail", "NotifyAncestor"});
}
inline void focus_out(const std::string& widget) {
  tk::call({"update"});
  tk::call({"event", "generate", widget, "<FocusOut>", "-detail", "NotifyAncestor"});
}

// Runs what the widget has bound to `event` (a key press that would need the
// X focus to arrive).
inline void run_binding(const std::string& widget, const std::string& event) {
  std::string script = tk::call({"bind", widget, event});
  if (script.empty()) throw tk::error("nothing bound to " + event + " on " + widget);
  tk::call({script});
}

// Records every `focus -force` request while it lives.
class focus_requests {
 public:
  focus_requests() {
    command_ = tk::make_command(".", tk::callback([this](const std::vector<std::string>& args) {
                                  auto words = tk::split_list(args.at(0));
                                  if (words.size() == 3 && words[1] == "-force") windows_.push_back(words[2]);
                                  return std::string();
                                }));
    tk::call({"trace", "add", "execution", "focus", "enter", command_});
  }
  ~focus_requests() { tk::call({"trace", "remove", "execution", "focus", "enter", command_}); }
  focus_requests(const focus_requests&) = delete;
  focus_requests& operator=(const focus_requests&) = delete;

  const std::vector<std::string>& windows() const { return windows_; }
  void clear() { windows_.clear(); }

 private:
  std::string command_;
  std::vector<std::string> windows_;
};

}  // namespace test_windows
