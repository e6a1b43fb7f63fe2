/*
 * Turns quick-search rows of the form name>path into book lines for config.ini. Each row is split
 * and checked, and the rows that pass are appended in one guarded write. Refused rows come back as
 * texts that give the row and its reason. Only a successful write sets the count and prints a
 * console line for each added line.
 */
#include "books/book_rows.h"

#include <algorithm>
#include <string_view>

#include "books/config_file_io.h"
#include "books/config_text.h"
#include "books/write_guard.h"
#include "common/console.h"
#include "corvane.h"
#include "platform/atomic_file.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"

namespace books {

row_registration register_book_rows(corvane& program, const std::string& window,
                                    const std::vector<std::string>& rows) {
  row_registration result;
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const std::string& row : rows) {
    // Only the first ">" splits: "a>b>c" gives the name "a" and the path "b>c".
    const std::size_t cut = row.find('>');
    if (cut == std::string::npos) {
      result.refused.push_back(printable_value(row) + " (沒有 \">\")");
      continue;
    }
    const std::string_view name = std::string_view(row).substr(0, cut);
    const std::string_view path = std::string_view(row).substr(cut + 1);
    if (name.empty() || path.empty()) {
      tk::show_warning("警告", "電子書名稱和路徑不能留空!");
      tk::focus_force(window);
      result.refused.push_back(printable_value(row));
      continue;
    }
    // A ">" beyond the first one (a folder named so on Linux) stays in the
    // path, so such a row is refused here too.
    std::vector<std::string> characters = unreadable_characters(written_value::book_name, name);
    for (std::string& c : unreadable_characters(written_value::book_path, path))
      if (std::find(characters.begin(), characters.end(), c) == characters.end()) characters.push_back(std::move(c));
    if (!characters.empty()) {
      std::string listed;
      // Characters x and y are listed as "x" "y", giving the reason text ("x" "y").
      for (const std::string& c : characters) listed += (listed.empty() ? "\"" : " \"") + c + "\"";
      result.refused.push_back(printable_value(row) + " (" + listed + ")");
      continue;
    }
    lines.push_back(book_line(name, path));
  }
  // Having nothing to write counts as success: config.ini is neither created nor touched, and
  // registered stays 0.
  if (lines.empty()) {
    result.written = true;
    return result;
  }

  // Creating, reading and appending all run inside the guard, so a failure at any of these steps
  // is reported over `window` and leaves written false.
  result.written = write_or_report(window, [&] {
    if (!path_exists(config)) program.create_config();
    const std::string old_bytes = read_file_bytes(config);
    platform::write_file_atomically(config, append_lines(old_bytes, {lines.begin(), lines.end()}));
  });
  if (!result.written) return result;
  result.registered = lines.size();
  for (const std::string& line : lines) console_line("[info]新增 " + line + " 到配置檔案");
  return result;
}

}  // namespace books
