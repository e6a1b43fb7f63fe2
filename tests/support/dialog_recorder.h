#pragma once
// Replaces message boxes and choosers in tests: every box is logged as
// (kind, title, text) and returns at once; choosers answer from a script.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tk/dialogs.h"

struct recorded_box {
  std::string kind;  // "info", "warning", "error", "open_file", "directory"
  std::string title;
  std::string text;
  bool operator==(const recorded_box&) const = default;
};

class dialog_recorder : public tk::dialogs {
 public:
  void message_box(tk::box_kind kind, const std::string& title, const std::string& text) override;
  // Notes the top-level window each box would have opened over.
  void show_box(tk::box_kind kind, const std::string& title, const std::string& text,
                const std::string& asker) override;
  std::string ask_open_file() override;
  std::string ask_directory() override;

  void answer_open_file(std::string path);
  void answer_directory(std::string path);
  // Runs on the UI thread while a box is "open" (e.g. to look at focus).
  void on_box(std::function<void(const recorded_box&)> fn);

  std::vector<recorded_box> boxes() const;  // message boxes only, in order
  std::vector<recorded_box> all() const;    // boxes and choosers
  std::vector<std::string> askers() const;  // per box, the window it opened over
  void clear();

 private:
  mutable std::mutex lock_;
  std::vector<recorded_box> log_;
  std::vector<std::string> askers_;
  std::deque<std::string> files_, folders_;
  std::function<void(const recorded_box&)> hook_;
};

std::ostream& operator<<(std::ostream& os, const recorded_box& b);
