#pragma once
// What every action that writes config.ini does around the write: values that
// would not read back are refused with a warning, and a write that fails is
// reported with its reason; either way the window takes the focus back and
// nothing in memory changes.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "books/read_back_rule.h"

namespace books {

struct checked_value {
  written_value kind;
  std::string_view value;
};

// The warning text for every value that would not read back, one paragraph
// each; empty when all of them would.
std::string refusals_of(std::initializer_list<checked_value> values);

// True when every value reads back; otherwise the warning box "警告" names
// them and their characters and `window` takes the focus.
bool accept_values(const std::string& window, std::initializer_list<checked_value> values);

// Runs `write`. A failure shows the error box "寫入設定檔失敗! {reason}" and
// gives `window` the focus; the result says whether it succeeded.
bool write_or_report(const std::string& window, const std::function<void()>& write);

}  // namespace books
