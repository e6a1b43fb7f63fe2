// lightweight_search_window: the quick-search window.
#include "dialogs/quick_search_window.h"

#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "books/book_rows.h"
#include "corvane.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/vars.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/picture.h"

namespace dialogs {
namespace {

// Creates the label in Arial 10 without placing it; every caller packs or grids the returned path
// itself.
std::string make_label(const std::string& parent, const std::string& text) {
  std::string l = tk::child_path(parent, "label");
  tk::call({"label", l, "-text", text, "-font", arial_10()});
  return l;
}

// The button runs `command`, a name made beforehand with tk::make_command, and is returned
// unplaced for the caller to grid.
std::string make_button(const std::string& parent, const std::string& text, const std::string& background,
                        const std::string& command) {
  std::string b = tk::child_path(parent, "button");
  tk::call({"button", b, "-text", text, "-padx", "10", "-pady", "10", "-borderwidth", "2", "-relief", "groove",
            "-background", background, "-foreground", "black", "-command", command});
  tk::keep_colours_under_mouse(b);
  return b;
}

// A command that passes its arguments on to `widget subcommand ...`
// (scrollbar and list box talking to each other).
std::string forward_to(const std::string& owner, const std::string& widget, const std::string& subcommand) {
  return tk::make_command(owner, tk::callback([widget, subcommand](const std::vector<std::string>& args) {
                            // Tk's own arguments are appended after the widget and subcommand: a
                            // scrollbar drag with moveto 0.25 runs `<listbox> yview moveto 0.25`,
                            // and a list scroll with 0.1 0.6 runs `<scrollbar> set 0.1 0.6`.
                            std::vector<std::string> argv{widget, subcommand};
                            argv.insert(argv.end(), args.begin(), args.end());
                            return tk::call(argv);
                          }));
}

// The final box after a registration that left some rows out: how many were
// registered, and each row refused (a long list is cut short).
std::string partial_registration_text(const books::row_registration& r) {
  // With 25 refused rows the box lists the first 20 and then a line for the other 5; with 20 or
  // fewer no such line is added.
  constexpr std::size_t shown_at_most = 20;
  std::string text = fmt::format("已添加 {} 本電子書至設定檔。\n以下 {} 項無法添加:", r.registered, r.refused.size());
  for (std::size_t i = 0; i < r.refused.size() && i < shown_at_most; ++i) text += "\n" + r.refused[i];
  if (r.refused.size() > shown_at_most) text += fmt::format("\n...及其他 {} 項", r.refused.size() - shown_at_most);
  return text;
}

// Registers every row in this window's own results list, read at click time rather than through
// found_list, which may name a newer window's list.
void add_all_to_config(corvane& program, const quick_search_parts& parts) {
  std::vector<std::string> book_infos = tk::get_list_var(parts.results_variable);
  if (book_infos.empty()) {
    tk::show_error("錯誤", "找不到可用的電子書。");
  } else {
    // One read and one write for all rows; a refused row does not stop the others.
    const books::row_registration r = books::register_book_rows(program, parts.window, book_infos);
    if (!r.written) return;  // reported, focus given back
    // Only a completed write reloads the program's configuration, passing this window.
    program.refresh_config(parts.window);
    if (r.refused.empty())
      tk::show_info("資訊", "所有電子書已成功添加至設定檔!");
    else
      tk::show_warning("警告", partial_registration_text(r));
  }
  // Reached after the error box and after either result box, so this window is on top again.
  tk::focus_force(parts.window);
}

}  // namespace

quick_search_parts open_quick_search_window(corvane& program) {
  // The parts live in a shared object so the commands and bindings below read the same fields; the
  // caller gets a copy.
  auto parts = std::make_shared<quick_search_parts>();
  std::string lsw = make_fixed_window(program.window, "快速搜索", "750x600", program.search_icon);
  parts->window = lsw;

  std::string sel_a_path_message = make_label(lsw, "請先選擇搜索路徑(不支援網路硬碟)");
  tk::call({"pack", sel_a_path_message, "-anchor", "n", "-padx", "10", "-pady", "10"});

  {
    tk::asker_scope asking(lsw);  // the chooser opens over the new window
    // Blocks until the chooser closes; a cancel leaves path empty, the window is still built, and
    // searches then get the empty path.
    parts->path = tk::ask_directory();
  }
  tk::focus_force(lsw);

  std::string path_heading = make_label(lsw, "將在此路徑進行搜索:");
  tk::call({"pack", path_heading, "-anchor", "n", "-padx", "10", "-pady", "10"});
  parts->path_info = make_label(lsw, parts->path);
  tk::call({"pack", parts->path_info, "-anchor", "n"});

  std::string frame = tk::child_path(lsw, "frame");
  tk::call({"frame", frame});
  tk::call({"pack", frame, "-side", "left", "-padx", "20", "-pady", "20"});

  // This window's own results list; found_list follows the latest window.
  parts->results_variable = tk::new_var_name("found_list");
  tk::set_list_var(parts->results_variable, {});
  // Opening another quick-search window points found_list at that window's list; this one keeps
  // its own.
  program.found_list = parts->results_variable;

  std::string found_info = make_label(frame, "找到的電子書:");
  tk::call({"grid", found_info, "-row", "0", "-column", "0", "-sticky", "w", "-padx", "5"});
  parts->found_book_listbox = tk::child_path(frame, "listbox");
  // Through -listvariable the list box shows every change to the results variable, including hits
  // a search appends.
  tk::call({"listbox", parts->found_book_listbox, "-listvariable", parts->results_variable, "-font", arial_10(),
            "-width", "40", "-height", "29"});
  tk::call({"grid", parts->found_book_listbox, "-row", "1", "-column", "0", "-padx", "5", "-pady", "5"});
  parts->scrollbar_found = tk::child_path(frame, "scrollbar");
  // Wired both ways: dragging the bar scrolls the list through yview, and scrolling the list moves
  // the bar through set.
  tk::call({"scrollbar", parts->scrollbar_found, "-orient", "vertical", "-width", "28", "-command",
            forward_to(lsw, parts->found_book_listbox, "yview")});
  tk::call({"grid", parts->scrollbar_found, "-row", "0", "-column", "1", "-sticky", "ns"});
  tk::call({parts->found_book_listbox, "configure", "-yscrollcommand", forward_to(lsw, parts->scrollbar_found, "set")});

  std::string filter_frame = tk::child_path(lsw, "frame");
  tk::call({"frame", filter_frame});
  tk::call({"pack", filter_frame, "-side", "right", "-padx", "20"});
  // Both columns share extra width equally, so the two buttons in row 3 get the same width with
  // -sticky ew.
  tk::call({"grid", "columnconfigure", filter_frame, "0", "-weight", "1"});
  tk::call({"grid", "columnconfigure", filter_frame, "1", "-weight", "1"});

  std::string filter_info = make_label(filter_frame, "識別名稱:");
  tk::call({"grid", filter_info, "-row", "0", "-column", "0", "-sticky", "w", "-padx", "5", "-pady", "15"});
  // Filter names start empty and grow only through the Return binding.
  parts->filter_variable = tk::new_var_name("filter_name_list");
  tk::set_list_var(parts->filter_variable, {});
  parts->listbox = tk::child_path(filter_frame, "listbox");
  tk::call({"listbox", parts->listbox, "-listvariable", parts->filter_variable, "-font", arial_10(), "-width", "40",
            "-height", "20"});
  tk::call({"grid", parts->listbox, "-row", "1", "-column", "0", "-padx", "5", "-pady", "5"});

  parts->entry_variable = tk::new_var_name("entry_var");
  // The entry opens showing the placeholder in gray; the focus bindings below swap it out and
  // back.
  tk::set_var(parts->entry_variable, entry_placeholder);
  parts->entry = tk::child_path(filter_frame, "entry");
  tk::call({"entry", parts->entry, "-textvariable", parts->entry_variable, "-width", "40", "-foreground", "gray"});
  tk::call({"grid", parts->entry, "-row", "2", "-column", "0", "-padx", "3", "-pady", "3"});
  // The filter names and the entry text end with the window. The results list
  // stays: found_list names it, and a search still running appends to it.
  tk::on_destroy(lsw, [filter = parts->filter_variable, text = parts->entry_variable] {
    tk::call({"unset", "-nocomplain", filter, text});
  });

  // The commands reach the program through this pointer; main creates that object with new and
  // never deletes it.
  corvane* owner = &program;
  // Commands and bindings capture this read-only view; every field they read is set before the
  // first of them is made.
  std::shared_ptr<const quick_search_parts> view = parts;
  // Filter names are read at each click, so names added between searches are used; each click
  // opens a new progress window.
  parts->search_btn = make_button(filter_frame, "開始搜索", "#fcf003", tk::make_command(lsw, [owner, view] {
                                    // do_search_book
                                    owner->search_book(view->window, view->path,
                                                       tk::get_list_var(view->filter_variable), view->results_variable);
                                  }));
  tk::call({"grid", parts->search_btn, "-row", "3", "-column", "1", "-padx", "5", "-pady", "5", "-sticky", "ew"});
  parts->add_all_btn = make_button(filter_frame, "添加至設定檔", "#85e2ff",
                                   tk::make_command(lsw, [owner, view] { add_all_to_config(*owner, *view); }));
  tk::call({"grid", parts->add_all_btn, "-row", "3", "-column", "0", "-padx", "5", "-pady", "5", "-sticky", "ew"});

  tk::bind(parts->entry, "<FocusOut>", [view] {  // out_of_the_box
    // Only an empty entry gets the placeholder back; typed text is left as it is.
    if (!tk::get_var(view->entry_variable).empty()) return;
    tk::set_var(view->entry_variable, entry_placeholder);
    tk::call({view->entry, "configure", "-foreground", "gray"});
  });
  tk::bind(parts->entry, "<FocusIn>", [view] {  // on_click
    // Clears the entry only when it still holds the exact placeholder text, so text typed earlier
    // survives refocusing.
    if (tk::get_var(view->entry_variable) != entry_placeholder) return;
    tk::set_var(view->entry_variable, "");
    tk::call({view->entry, "configure", "-foreground", "black"});
  });
  tk::bind(parts->entry, "<Return>", [view] {  // add_new_filter_name
    std::string new_item = tk::get_var(view->entry_variable);
    // An empty entry adds nothing; a name already in the list is added again, since no duplicate
    // check is made.
    if (new_item.empty()) return;
    std::vector<std::string> names = tk::get_list_var(view->filter_variable);
    names.push_back(new_item);
    tk::set_list_var(view->filter_variable, names);
    tk::set_var(view->entry_variable, "");
  });
  tk::grow_to_fit(lsw);
  return *parts;
}

}  // namespace dialogs

void corvane::lightweight_search_window() { dialogs::open_quick_search_window(*this); }
