/*
 * Records every message box and chooser call in one log guarded by one mutex, so a test thread can
 * read the log while the UI thread writes it. Message boxes are logged under a kind word and then
 * handed to an optional hook. Choosers log a line and pop the next answer that answer_open_file or
 * answer_directory queued earlier.
 */
#include "support/dialog_recorder.h"

#include <ostream>

#include "tk/ui_thread.h"

void dialog_recorder::message_box(tk::box_kind kind, const std::string& title, const std::string& text) {
  // Any kind other than info or warning is logged as "error".
  recorded_box b{kind == tk::box_kind::info      ? "info"
                 : kind == tk::box_kind::warning ? "warning"
                                                 : "error",
                 title, text};
  // The hook is copied under the lock and called after the lock is released. The mutex is not
  // recursive, so a hook that calls boxes() or on_box() would otherwise deadlock.
  std::function<void(const recorded_box&)> hook;
  {
    std::lock_guard<std::mutex> g(lock_);
    log_.push_back(b);
    hook = hook_;
  }
  if (hook) hook(b);
}

void dialog_recorder::show_box(tk::box_kind kind, const std::string& title, const std::string& text,
                               const std::string& asker) {
  // The asker is noted before message_box logs the box, so askers()[i] matches boxes()[i] as long
  // as every box comes through show_box.
  tk::invoke_on_ui([&] {
    {
      std::lock_guard<std::mutex> g(lock_);
      // The lock is released here, before message_box takes it again.
      askers_.push_back(tk::asking_toplevel(asker));
    }
    message_box(kind, title, text);
  });
}

std::vector<std::string> dialog_recorder::askers() const {
  std::lock_guard<std::mutex> g(lock_);
  return askers_;
}

std::string dialog_recorder::ask_open_file() {
  std::lock_guard<std::mutex> g(lock_);
  log_.push_back({"open_file", "", ""});
  // With no scripted answer left, the chooser returns an empty string.
  if (files_.empty()) return "";
  std::string p = files_.front();
  files_.pop_front();
  return p;
}

std::string dialog_recorder::ask_directory() {
  std::lock_guard<std::mutex> g(lock_);
  log_.push_back({"directory", "", ""});
  if (folders_.empty()) return "";
  std::string p = folders_.front();
  folders_.pop_front();
  return p;
}

void dialog_recorder::answer_open_file(std::string path) {
  std::lock_guard<std::mutex> g(lock_);
  files_.push_back(std::move(path));
}

void dialog_recorder::answer_directory(std::string path) {
  std::lock_guard<std::mutex> g(lock_);
  folders_.push_back(std::move(path));
}

void dialog_recorder::on_box(std::function<void(const recorded_box&)> fn) {
  std::lock_guard<std::mutex> g(lock_);
  hook_ = std::move(fn);
}

std::vector<recorded_box> dialog_recorder::boxes() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<recorded_box> out;
  // Filtering by kind word leaves the chooser entries out.
  for (const auto& b : log_)
    if (b.kind == "info" || b.kind == "warning" || b.kind == "error") out.push_back(b);
  return out;
}

std::vector<recorded_box> dialog_recorder::all() const {
  std::lock_guard<std::mutex> g(lock_);
  return log_;
}

// Scripted answers and the hook survive a clear().
void dialog_recorder::clear() {
  std::lock_guard<std::mutex> g(lock_);
  log_.clear();
  askers_.clear();
}

std::ostream& operator<<(std::ostream& os, const recorded_box& b) {
  return os << "{" << b.kind << ", \"" << b.title << "\", \"" << b.text << "\"}";
}
