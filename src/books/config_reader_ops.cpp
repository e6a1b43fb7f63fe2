// create_config, read_config_file, load_config, refresh_config.
#include <fmt/format.h>

#include "books/config_file_io.h"
#include "books/config_text.h"
#include "common/console.h"
#include "corvane.h"
#include "platform/atomic_file.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"

void corvane::create_config() {
  // An existing config.ini is never overwritten with the default text.
  if (books::path_exists(config)) return;
  platform::write_file_atomically(config, default_config_data());
}

books::config_values corvane::read_config_file() {
  // On a first run the default text is parsed; all of its lines are comments, so no books result.
  if (!books::path_exists(config)) create_config();
  // What an interrupted write of an earlier run left beside the file goes.
  platform::remove_orphaned_temp_files_beside(config);
  std::string bytes = books::read_file_bytes(config);
  books::config_values values =
      books::parse_config(bytes, main_label_background_color, tool_bar_color);
  set_auto_open_list(values.schedule_lines);
  return values;
}

void corvane::load_config() {
  console_line("[info]加載配置檔案");
  books::config_values values = read_config_file();
  // Every field is replaced: without an image line the background path becomes empty, clearing the
  // one loaded before.
  set_books(book_lists{std::move(values.book_name_list), std::move(values.book_executable_list)});
  main_label_background_path = std::move(values.background_path);
  main_label_background_color = std::move(values.background_color);
  tool_bar_color = std::move(values.tool_bar_color);
}

void corvane::refresh_config(const std::string& target_window, bool alert) {
  // A read or parse failure throws out of here before any box is shown.
  load_config();
  if (!alert) return;
  tk::show_info("資訊", "配置檔案刷新成功!");
  tk::focus_force(target_window);
}
