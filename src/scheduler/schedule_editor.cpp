// The schedule editor: adds weekly and one-time openings of a book.
#include "scheduler/schedule_editor.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "books/write_guard.h"
#include "common/console.h"
#include "corvane.h"
#include "scheduler/clock.h"
#include "scheduler/schedule_convert.h"
#include "scheduler/scheduler_thread.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/vars.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/message_widget.h"
#include "window/picture.h"

namespace scheduler {

namespace {

const char* const placeholder_a = "請輸入格式A...";
const char* const placeholder_b = "請輸入格式B...";

// Owned by one editor through its callbacks, so a book chosen here is the one
// this editor adds, whatever other editors opened since.
struct editor_state {
  schedule_editor_widgets widgets;
  std::optional<std::string> now_book;
  std::vector<std::string> rows;  // the names shown; empty while the placeholder row is shown
};

// A schedule names its book, so a row's book is there as long as some book
// of the current lists has its name, wherever it stands now.
bool book_still_listed(const corvane& program, const std::string& name) {
  const std::shared_ptr<const book_lists> lists = program.books();
  return std::find(lists->book_name_list.begin(), lists->book_name_list.end(), name) !=
         lists->book_name_list.end();
}

void refuse_gone_book(const editor_state& state) {
  tk::show_error("錯誤", "無法找到指定的電子書對應目錄。");
  tk::focus_force(state.widgets.view);
}

void set_foreground(const std::string& entry, const char* colour) {
  tk::call({entry, "configure", "-foreground", colour});
}

// FocusIn: the own placeholder goes, and the other entry is emptied, so only
// one form ever holds text.
void on_click(const std::string& own_var, const std::string& own_entry, const char* own_placeholder,
              const std::string& other_var, const std::string& other_entry) {
  if (tk::get_var(own_var) == own_placeholder) {
    tk::set_var(own_var, "");
    set_foreground(own_entry, "black");
  }
  tk::set_var(other_var, "");
  set_foreground(other_entry, "black");
}

// FocusOut: an empty entry shows its placeholder again.
void out_of_the_box(const std::string& var, const std::string& entry, const char* placeholder) {
  if (tk::get_var(var).empty()) {
    tk::set_var(var, placeholder);
    set_foreground(entry, "gray");
  }
}

void show_selected(corvane& program, editor_state& state) {
  const std::vector<std::string> chosen =
      tk::split_list(tk::call({state.widgets.listbox, "curselection"}));
  if (chosen.empty()) {
    console_line("警告: 無法從listbox取得現在選取的項目。 no row of the list is selected");
    return;
  }
  const auto position = std::stoul(chosen.front());
  if (position >= state.rows.size()) return;  // the placeholder row
  // The row chooses the book it shows; when the lists changed since the
  // editor opened and that book is gone, nothing is chosen.
  const std::string& name = state.rows[position];
  if (!book_still_listed(program, name)) {
    state.now_book.reset();
    program.now_book.reset();
    tk::call({state.widgets.info_name, "configure", "-text", "尚未選擇"});
    refuse_gone_book(state);
    return;
  }
  state.now_book = name;
  program.now_book = state.now_book;
  tk::call({state.widgets.info_name, "configure", "-text",
            fmt::format("目前已選擇:\n {}", *state.now_book)});
}

// The error box of a conversion, then the focus back to the editor.
std::optional<converted_time> report(const conversion_result& result, const std::string& view) {
  if (const auto* done = std::get_if<converted_time>(&result)) return *done;
  tk::show_error("錯誤", std::get<conversion_failure>(result).message());
  tk::focus_force(view);
  return std::nullopt;
}

std::optional<converted_time> do_convert_time_a(const editor_state& state) {
  const std::string text = tk::get_var(state.widgets.entry_var1);
  tk::focus_force(state.widgets.view);
  const conversion_result result = convert_format_a(text);
  if (std::holds_alternative<converted_time>(result)) tk::focus_force(state.widgets.view);
  return report(result, state.widgets.view);
}

std::optional<converted_time> do_convert_time_b(const editor_state& state) {
  const std::string text = tk::get_var(state.widgets.entry_var2);
  tk::focus_force(state.widgets.view);
  const conversion_result result = convert_format_b(text);
  tk::focus_force(state.widgets.view);
  return report(result, state.widgets.view);
}

void add_auto_open(corvane& program, editor_state& state) {
  const schedule_editor_widgets& w = state.widgets;
  tk::focus_force(w.view);
  if (!state.now_book) {
    tk::show_error("錯誤", "尚未選擇電子書。");
    tk::focus_force(w.view);
    return;
  }
  const bool has_a = !tk::get_var(w.entry_var1).empty();
  const bool has_b = !tk::get_var(w.entry_var2).empty();
  if (has_a && has_b) {
    tk::show_error("錯誤", "無法同時使用兩種格式!");
    tk::focus_force(w.view);
    tk::set_var(w.entry_var1, "");
    tk::set_var(w.entry_var2, "");
    return;
  }
  std::optional<converted_time> time;
  if (has_a) {
    time = do_convert_time_a(state);
    if (!time) return;
  } else if (has_b) {
    time = do_convert_time_b(state);
    if (!time) return;
  } else {
    tk::show_error("錯誤", "轉換時間格式失敗。");
    tk::focus_force(w.view);
    return;
  }

  // An entry that could never open is refused, and so is a book that was
  // removed since it was chosen.
  if (const std::optional<std::string> reason = never_opens_reason(*time, clock_of(program)->now())) {
    tk::show_warning("警告", *reason);
    tk::focus_force(w.view);
    return;
  }
  if (!book_still_listed(program, *state.now_book)) {
    refuse_gone_book(state);
    return;
  }

  console_line("Time : " + time->time_data);
  const std::string line = schedule_line(*state.now_book, time->time_data);
  if (!books::accept_values(w.view, {{books::written_value::schedule_line, line}}) ||
      !books::write_or_report(w.view, [&] { program.write_new_line_to_config(line); }))
    return;
  std::vector<std::string> lines = *program.auto_open_list();
  lines.push_back(line);
  program.set_auto_open_list(std::move(lines));
  watch_new_line(program, line);
  tk::show_info("資訊", fmt::format("電子書 {} 將會在時間 {} 自動開啟!", *state.now_book, time->info));
  program.reset_auto_book_thread();
  tk::focus_force(w.view);
}

std::string make_entry(const std::string& parent, const std::string& variable, const char* placeholder) {
  tk::set_var(variable, placeholder);
  const std::string e = tk::child_path(parent, "entry");
  tk::call({"entry", e, "-textvariable", variable, "-width", "40", "-foreground", "gray"});
  return e;
}

}  // namespace

const std::string& schedule_editor_help_text() {
  static const std::string text =
      "定時開啟格式A: 星期:十:分\n"
      "# 星期用數字1~7代替\n"
      "# 格式A開啟時間不受到年月日控制\n"
      "定時開啟格式B: 年:月:日:十:分\n"
      "===========================\n"
      "例: 2024/4/27下午2點5分開啟S本\n"
      "在可用電子書選擇S本並回到輸入框\n"
      "如果使用格式A瑱入'7:14:5'\n"
      "或是格式B瑱入'2024:4:27:14:5'\n"
      "# 不含撇號，不能同時使用兩種格式!";
  return text;
}

schedule_editor_widgets build_schedule_editor(corvane& program) {
  auto state = std::make_shared<editor_state>();
  schedule_editor_widgets& w = state->widgets;
  const std::string font = arial_10();

  // A window of fixed size over the main window, with the clock icon.
  w.view = make_fixed_window(program.window, "排程", "700x600", program.clock_icon);

  // A new editor starts with no book chosen and empty entries; its list
  // variables go with the window.
  program.now_book.reset();
  w.exists_books = tk::new_var_name("exists_books");
  tk::set_list_var(w.exists_books, {});
  w.entry_var1 = tk::new_var_name("entry_var1");
  w.entry_var2 = tk::new_var_name("entry_var2");
  const std::vector<std::string> variables{w.exists_books, w.entry_var1, w.entry_var2};
  tk::on_destroy(w.view, [variables] {
    for (const std::string& v : variables) tk::call({"unset", "-nocomplain", v});
  });
  const std::shared_ptr<const book_lists> lists = program.books();
  program.no_book_in_list = lists->book_name_list.empty();

  // Left: the list of books.
  w.frame = tk::child_path(w.view, "frame");
  tk::call({"frame", w.frame});
  tk::call({"pack", w.frame, "-side", "left", "-padx", "20", "-pady", "20"});
  w.list_name = ui::make_heading(w.frame, "可用電子書列表:");
  tk::call({"grid", w.list_name, "-row", "0", "-column", "0", "-sticky", "w", "-padx", "5"});
  w.listbox = tk::child_path(w.frame, "listbox");
  tk::call({"listbox", w.listbox, "-font", font, "-height", "27", "-width", "45", "-listvariable",
            w.exists_books});
  tk::call({"grid", w.listbox, "-row", "1", "-column", "0", "-padx", "5", "-pady", "5"});

  // Right: the selection, the help and the two forms.
  w.info_frame = tk::child_path(w.view, "frame");
  tk::call({"frame", w.info_frame});
  tk::call({"pack", w.info_frame, "-side", "right", "-padx", "25"});
  w.info_name = ui::make_message(w.info_frame, "尚未選擇");
  tk::call({"grid", w.info_name, "-row", "0", "-column", "0", "-padx", "10", "-pady", "10"});
  w.info_full = tk::child_path(w.info_frame, "label");
  tk::call({"label", w.info_full, "-text", schedule_editor_help_text(), "-font", font});
  tk::call({"grid", w.info_full, "-row", "1", "-column", "0", "-padx", "10", "-pady", "10"});
  w.entry1 = make_entry(w.info_frame, w.entry_var1, placeholder_a);
  tk::call({"grid", w.entry1, "-row", "2", "-column", "0", "-padx", "10", "-pady", "10"});
  w.entry2 = make_entry(w.info_frame, w.entry_var2, placeholder_b);
  tk::call({"grid", w.entry2, "-row", "3", "-column", "0", "-padx", "10", "-pady", "10"});

  corvane* owner = &program;
  w.add_auto_btn = tk::child_path(w.info_frame, "button");
  tk::call({"button", w.add_auto_btn, "-text", "添加至排程", "-padx", "10", "-pady", "10", "-command",
            tk::make_command(w.view, std::function<void()>([owner, state] { add_auto_open(*owner, *state); })),
            "-borderwidth", "2", "-relief", "groove", "-background", "#85e2ff", "-foreground", "black"});
  tk::keep_colours_under_mouse(w.add_auto_btn);
  tk::call({"grid", w.add_auto_btn, "-row", "4", "-column", "0", "-padx", "10", "-pady", "10"});

  // The rows: names as far as both lists reach, or the one placeholder row.
  if (!lists->book_name_list.empty()) {
    const std::size_t count = std::min(lists->book_name_list.size(), lists->book_executable_list.size());
    // One insert: the list box rewrites its list variable on every insert.
    std::vector<std::string> insert_rows{w.listbox, "insert", "end"};
    insert_rows.insert(insert_rows.end(), lists->book_name_list.begin(),
                       lists->book_name_list.begin() + static_cast<std::ptrdiff_t>(count));
    tk::call(insert_rows);
    state->rows.assign(insert_rows.begin() + 3, insert_rows.end());
  } else {
    program.no_book_in_list = true;
    tk::call({w.listbox, "insert", "end", "無可用電子書"});
  }

  // Each entry shows its placeholder while empty and unfocused; focusing one
  // empties the other, so only one form holds text. Choosing a row chooses
  // its book.
  const std::string e1 = w.entry1, e2 = w.entry2, v1 = w.entry_var1, v2 = w.entry_var2;
  tk::bind(w.entry1, "<FocusOut>", [v1, e1] { out_of_the_box(v1, e1, placeholder_a); });
  tk::bind(w.entry1, "<FocusIn>", [v1, e1, v2, e2] { on_click(v1, e1, placeholder_a, v2, e2); });
  tk::bind(w.entry2, "<FocusOut>", [v2, e2] { out_of_the_box(v2, e2, placeholder_b); });
  tk::bind(w.entry2, "<FocusIn>", [v2, e2, v1, e1] { on_click(v2, e2, placeholder_b, v1, e1); });
  tk::bind(w.listbox, "<<ListboxSelect>>", [owner, state] { show_selected(*owner, *state); });
  tk::grow_to_fit(w.view);
  return w;
}

}  // namespace scheduler

void corvane::automatic_window() { scheduler::build_schedule_editor(*this); }
