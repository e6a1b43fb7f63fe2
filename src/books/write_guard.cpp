/*
 * Wraps config writes in the check and the error report. refusals_of gathers one refusal_text
 * paragraph per value that has unreadable characters, and accept_values shows them all in one
 * warning box. write_or_report turns an exception from the write into an error box; both return
 * false after giving window the focus.
 */
#include "books/write_guard.h"

#include <exception>

#include "tk/dialogs.h"
#include "tk/widgets.h"

namespace books {

std::string refusals_of(std::initializer_list<checked_value> values) {
  std::string text;
  for (const checked_value& v : values) {
    const std::vector<std::string> characters = unreadable_characters(v.kind, v.value);
    if (characters.empty()) continue;
    if (!text.empty()) text += "\n";
    text += refusal_text(v.value, characters);
  }
  return text;
}

bool accept_values(const std::string& window, std::initializer_list<checked_value> values) {
  const std::string text = refusals_of(values);
  if (text.empty()) return true;
  tk::show_warning("警告", text);
  tk::focus_force(window);
  return false;
}

bool write_or_report(const std::string& window, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const std::exception& failure) {
    tk::show_error("錯誤", std::string("寫入設定檔失敗! ") + failure.what());
    tk::focus_force(window);
    return false;
  }
}

}  // namespace books
