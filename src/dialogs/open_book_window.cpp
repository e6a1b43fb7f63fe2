// The open-book window: pick a registered book and start it.
#include "dialogs/open_book_window.h"

#include <memory>
#include <string>
#include <vector>

#include "corvane.h"
#include "dialogs/book_row.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/picture.h"

namespace dialogs {

namespace {

// Owned by one window through its callbacks: another window opened later
// never changes what this one shows or acts on.
struct open_book_state {
  open_book_widgets widgets;
  bool no_book_in_list = false;
  std::vector<book_row> rows;  // empty while the placeholder row is shown
};

// Position of the chosen row, or -1 when none is chosen.
long chosen_row(const std::string& listbox) {
  const std::vector<std::string> chosen = tk::split_list(tk::call({listbox, "curselection"}));
  if (chosen.empty()) return -1;
  return std::stol(chosen.front());
}

void show_selected(corvane& program, const open_book_state& state) {
  if (state.no_book_in_list) return;
  const long n = chosen_row(state.widgets.listbox);
  if (n < 0 || static_cast<std::size_t>(n) >= state.rows.size()) return;
  program.booK_name = state.rows[static_cast<std::size_t>(n)].name;
  tk::call({state.widgets.left_label, "configure", "-text", "目前已選擇: " + program.booK_name});
}

void do_open_book(corvane& program, const open_book_state& state) {
  const std::string& view = state.widgets.view;
  if (state.no_book_in_list) {
    tk::show_error("錯誤", "無可用電子書。");
    tk::focus_force(view);
    return;
  }
  const long n = chosen_row(state.widgets.listbox);
  if (n < 0) return;
  const auto position = static_cast<std::size_t>(n);
  try {
    // The row starts the book it shows, or nothing: after the lists changed
    // under this window its position may hold another book, or none.
    if (position >= state.rows.size() || !row_entry_still_at(*program.books(), position, state.rows[position]))
      throw std::out_of_range("the row's book is gone from the lists");
    const book_row& row = state.rows[position];
    program.open_book(view, row.name, row.path);
  } catch (const std::exception&) {
    tk::show_error("錯誤", "無法找到指定的電子書對應目錄。");
    tk::focus_force(view);
  }
}

}  // namespace

open_book_widgets build_open_book_window(corvane& program) {
  auto state = std::make_shared<open_book_state>();
  open_book_widgets& w = state->widgets;

  w.view = make_fixed_window(program.window, "OpenBook", "480x320", program.open_book_icon);

  w.listbox = tk::child_path(w.view, "listbox");
  tk::call({"listbox", w.listbox, "-font", arial_10()});
  tk::call({"pack", w.listbox, "-side", "top", "-fill", "both", "-expand", "true"});

  // Every opening lists what config.ini holds right now.
  program.refresh_config(w.view, false);

  const std::shared_ptr<const book_lists> lists = program.books();
  state->no_book_in_list = lists->book_name_list.empty();
  program.no_book_in_list = state->no_book_in_list;
  if (!state->no_book_in_list) {
    for (std::size_t i = 0; i < lists->book_name_list.size(); ++i) {
      state->rows.push_back({lists->book_name_list[i], lists->book_executable_list[i]});
      tk::call({w.listbox, "insert", "end", lists->book_name_list[i]});
    }
  } else {
    tk::call({w.listbox, "insert", "end", "無可用電子書"});
  }

  w.left_label = tk::child_path(w.view, "message");
  tk::call({"message", w.left_label, "-text", state->no_book_in_list ? "選擇框已關閉" : "尚未選擇"});
  tk::call({"pack", w.left_label, "-side", "left"});

  w.count_label = tk::child_path(w.view, "message");
  tk::call({"message", w.count_label, "-text",
            "電子書數量 " + std::to_string(lists->book_name_list.size())});
  tk::call({"pack", w.count_label, "-side", "right"});

  corvane* owner = &program;
  w.open_button = tk::child_path(w.view, "button");
  tk::call({"button", w.open_button, "-text", "開啟電子書", "-anchor", "se", "-padx", "10", "-pady", "10",
            "-borderwidth", "2", "-relief", "groove", "-bg", "#85e2ff", "-fg", "black", "-command",
            tk::make_command(w.view, std::function<void()>([owner, state] { do_open_book(*owner, *state); }))});
  tk::keep_colours_under_mouse(w.open_button);
  tk::call({"pack", w.open_button, "-side", "bottom"});

  tk::bind(w.listbox, "<<ListboxSelect>>", [owner, state] { show_selected(*owner, *state); });
  tk::grow_to_fit(w.view);
  return w;
}

}  // namespace dialogs

void corvane::open_book_window() { dialogs::build_open_book_window(*this); }
