// add_book_to_config and delete_book: the book lines of config.ini.
#include <string>

#include "books/config_file_io.h"
#include "books/config_text.h"
#include "books/write_guard.h"
#include "common/console.h"
#include "corvane.h"
#include "platform/atomic_file.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"

namespace {

// A Tk text box's whole text without the line end it always keeps last.
std::string text_box_contents(const std::string& text_box) {
  return tk::call({text_box, "get", "1.0", "end-1c"});
}

}  // namespace

bool corvane::add_book_to_config(const std::string& target_window, const std::string& book_name,
                                 const std::string& book_path, bool normal_name, bool no_message) {
  const std::string name = normal_name ? book_name : text_box_contents(book_name);
  const std::string path = normal_name ? book_path : text_box_contents(book_path);

  if (name.empty() || path.empty()) {
    tk::show_warning("警告", "電子書名稱和路徑不能留空!");
    tk::focus_force(target_window);
    return false;
  }
  // A value the reader would give back changed (or not at all) is refused
  // before the file is touched.
  if (!books::accept_values(target_window, {{books::written_value::book_name, name},
                                            {books::written_value::book_path, path}}))
    return false;

  const std::string line = books::book_line(name, path);
  const bool written = books::write_or_report(target_window, [&] {
    if (!books::path_exists(config)) create_config();
    const std::string old_bytes = books::read_file_bytes(config);
    platform::write_file_atomically(config, books::append_line(old_bytes, line));
  });
  if (!written) return false;
  console_line("[info]新增 " + line + " 到配置檔案");
  if (no_message) return true;

  tk::show_info("資訊", "電子書名稱 " + name + " 已新增到設定檔!");
  tk::focus_force(target_window);
  refresh_config(target_window);
  return true;
}

void corvane::delete_book(const std::string& book_name, const std::string& book_path) {
  const std::string old_bytes = books::read_file_bytes(config);
  // Throws on a book line without exactly one ">", before anything is written.
  const books::removal_result result = books::remove_book_lines(old_bytes, book_name, book_path);
  platform::write_file_atomically(config, result.new_bytes);
  for (const std::string& line : result.removed_lines) console_line("[info]刪除: " + line);
}
