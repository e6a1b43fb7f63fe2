// The add/delete window: register a book by name and path, delete one.
#include "dialogs/edit_book_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/write_guard.h"
#include "corvane.h"
#include "dialogs/book_row.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/vars.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/message_widget.h"
#include "window/picture.h"

namespace dialogs {

const char* const edit_book_notice =
    "\n"
    "        電子書路徑不能出現特殊字符\n"
    "        (如 \"'\", '\"', \"\\\", \"*\", \"%\", \"~\")\n"
    "        如果路徑包含特殊字符可能\n"
    "        在啟動電子書時失敗\n"
    "        ";

namespace {

// Owned by one window through its callbacks.
struct edit_book_state {
  edit_book_widgets widgets;
  bool no_book_in_list = false;
  // One element per list row, in row order; none for the placeholder row.
  std::vector<std::optional<book_row>> rows;
};

std::string listing_line(const std::string& name, const std::string& path) { return name + ">" + path; }

std::string text_of(const std::string& text_box) { return tk::call({text_box, "get", "1.0", "end-1c"}); }

long chosen_row(const std::string& listbox) {
  const std::vector<std::string> chosen = tk::split_list(tk::call({listbox, "curselection"}));
  if (chosen.empty()) return -1;
  return std::stol(chosen.front());
}

// The entry a freshly written book line gives once read back: the reader drops
// braces (and double quotes in the path), so that is what the lists will hold.
book_row entry_as_read_back(const std::string& name, const std::string& path) {
  const books::config_values values = books::parse_config(books::book_line(name, path), std::nullopt, "");
  return {values.book_name_list.at(0), values.book_executable_list.at(0)};
}

void add_book(corvane& program, edit_book_state& state) {
  const edit_book_widgets& w = state.widgets;
  // The window may have been closed while the confirmations were up; the
  // book is registered all the same, and there is no list left to show it.
  if (!program.add_book_to_config(w.view, w.name, w.path) || !tk::window_exists(w.view)) return;
  const std::string name = text_of(w.name);
  const std::string path = text_of(w.path);
  if (name.empty() || path.empty()) return;
  std::vector<std::string> shown = tk::get_list_var(w.exists_books);
  shown.push_back(listing_line(name, path));
  tk::set_list_var(w.exists_books, shown);
  state.rows.push_back(entry_as_read_back(name, path));
}

void del_book(corvane& program, edit_book_state& state) {
  const edit_book_widgets& w = state.widgets;
  if (state.no_book_in_list) {
    tk::show_error("錯誤", "無可用電子書。");
    tk::focus_force(w.view);
    return;
  }
  const long chosen = chosen_row(w.listbox);
  if (chosen < 0) return;
  const auto n = static_cast<std::size_t>(chosen);

  // Delete the book the row shows, or nothing: the lists may have changed
  // under this window (a reload, a delete in another window).
  const std::shared_ptr<const book_lists> lists = program.books();
  if (n >= state.rows.size() || !state.rows[n] || !row_entry_still_at(*lists, n, *state.rows[n])) {
    tk::show_error("錯誤", "無法找到指定的電子書對應目錄。");
    tk::focus_force(w.view);
    return;
  }
  const book_row entry = *state.rows[n];

  // The file first: the entry leaves memory and the list only once its lines
  // are gone from config.ini, so a failed write cannot look done.
  if (!books::write_or_report(w.view, [&] { program.delete_book(entry.name, entry.path); })) return;

  book_lists remaining = *lists;
  remaining.book_name_list.erase(remaining.book_name_list.begin() + static_cast<long>(n));
  remaining.book_executable_list.erase(remaining.book_executable_list.begin() + static_cast<long>(n));
  program.set_books(std::move(remaining));

  std::vector<std::string> shown = tk::get_list_var(w.exists_books);
  if (n < shown.size()) shown.erase(shown.begin() + static_cast<long>(n));
  tk::set_list_var(w.exists_books, shown);
  state.rows.erase(state.rows.begin() + static_cast<long>(n));
}

std::string make_text_box(const std::string& parent) {
  const std::string t = tk::child_path(parent, "text");
  tk::call({"text", t, "-height", "5", "-width", "40"});
  return t;
}

}  // namespace

edit_book_widgets build_edit_book_window(corvane& program) {
  auto state = std::make_shared<edit_book_state>();
  edit_book_widgets& w = state->widgets;
  const std::string font = arial_10();

  w.view = make_fixed_window(program.window, "新增電子書", "700x500", program.corvane_icon_file);

  w.exists_books = tk::new_var_name("exists_books");
  tk::set_list_var(w.exists_books, {});
  const std::string variable = w.exists_books;
  tk::on_destroy(w.view, [variable] { tk::call({"unset", "-nocomplain", variable}); });

  const std::shared_ptr<const book_lists> lists = program.books();
  state->no_book_in_list = lists->book_name_list.empty();
  program.no_book_in_list = state->no_book_in_list;

  w.list_name = ui::make_heading(w.view, "可用電子書列表:");
  tk::call({"pack", w.list_name, "-anchor", "nw", "-side", "top", "-padx", "10", "-pady", "10"});
  w.listbox = tk::child_path(w.view, "listbox");
  tk::call({"listbox", w.listbox, "-font", font, "-height", "27", "-width", "50", "-listvariable",
            w.exists_books});
  tk::call({"pack", w.listbox, "-side", "left", "-padx", "10", "-pady", "10", "-anchor", "w"});
  if (!state->no_book_in_list) {
    // All rows in one insert: the list box rewrites its whole list variable
    // on every insert, so row by row a long list took quadratic time.
    std::vector<std::string> insert_rows{w.listbox, "insert", "end"};
    insert_rows.reserve(lists->book_name_list.size() + 3);
    for (std::size_t i = 0; i < lists->book_name_list.size(); ++i) {
      const std::string& name = lists->book_name_list[i];
      const std::string& path = lists->book_executable_list[i];
      state->rows.push_back(book_row{name, path});
      insert_rows.push_back(listing_line(name, path));
    }
    tk::call(insert_rows);
  } else {
    state->rows.push_back(std::nullopt);
    tk::call({w.listbox, "insert", "end", "無可用電子書"});
  }

  tk::call({"pack", ui::make_message(w.view, "電子書名稱"), "-side", "top"});
  w.name = make_text_box(w.view);
  tk::call({"pack", w.name});
  tk::call({"pack", ui::make_message(w.view, "執行檔路徑"), "-side", "top"});
  w.path = make_text_box(w.view);
  tk::call({"pack", w.path});

  w.info_layout = tk::child_path(w.view, "label");
  tk::call({"label", w.info_layout, "-text", edit_book_notice, "-font", font});
  tk::call({"pack", w.info_layout, "-padx", "10", "-pady", "10"});

  corvane* owner = &program;
  w.add_btn = tk::child_path(w.view, "button");
  tk::call({"button", w.add_btn, "-text", "立即新增!", "-padx", "100", "-pady", "10", "-borderwidth", "2",
            "-relief", "groove", "-bg", "#85e2ff", "-fg", "black", "-command",
            tk::make_command(w.view, std::function<void()>([owner, state] { add_book(*owner, *state); }))});
  w.delete_btn = tk::child_path(w.view, "button");
  tk::call({"button", w.delete_btn, "-text", "刪除電子書", "-padx", "98", "-pady", "10", "-borderwidth", "2",
            "-relief", "groove", "-bg", "#eb3434", "-fg", "white", "-command",
            tk::make_command(w.view, std::function<void()>([owner, state] { del_book(*owner, *state); }))});
  tk::keep_colours_under_mouse(w.add_btn);
  tk::keep_colours_under_mouse(w.delete_btn);
  tk::call({"pack", w.add_btn, "-padx", "10", "-pady", "10"});
  tk::call({"pack", w.delete_btn, "-padx", "10", "-pady", "10"});
  tk::grow_to_fit(w.view);
  return w;
}

}  // namespace dialogs

void corvane::edit_book() { dialogs::build_edit_book_window(*this); }
