// write_new_line_to_config, delete_match_startswith_value_in_config, clean_config.
// Each reads config.ini whole and replaces it whole; a read that fails (no
// file, not UTF-8) ends the operation before anything is written.
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <string>

#include "books/config_file_io.h"
#include "common/u8path.h"
#include "books/config_text.h"
#include "common/console.h"
#include "corvane.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/os_error.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"

namespace {

// Cleaning needs a file to clean: a missing file (or a link to nothing) is a
// failure, as cleaning must not pretend it deleted something, and a folder of
// that name stays.
void require_file(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path_from_utf8(path), error);
  if (!std::filesystem::exists(status)) throw platform::os_error_from_errno(ENOENT);
  if (std::filesystem::is_directory(status)) throw platform::os_error_from_errno(EISDIR);
}

}  // namespace

void corvane::write_new_line_to_config(const std::string& new_data) {
  const std::string old_bytes = books::read_file_bytes(config);
  platform::write_file_atomically(config, books::append_line(old_bytes, new_data));
}

void corvane::delete_match_startswith_value_in_config(const std::string& startswith_string) {
  const std::string old_bytes = books::read_file_bytes(config);
  const books::removal_result result = books::remove_lines_with_prefix(old_bytes, startswith_string);
  platform::write_file_atomically(config, result.new_bytes);
  // Each removed line is printed as read, its line end included, so a line
  // that had one is followed by an empty console line.
  for (const std::string& line : result.removed_lines) console_line("[info]刪除: " + line);
}

void corvane::clean_config(const std::string& target_window) {
  try {
    require_file(config);
    // Written through a link, like every other write: the file it points to
    // gets the default text and the link stays.
    platform::write_file_atomically(config, std::string(default_config_data()));
    tk::show_info("資訊", "清理設定檔成功!");
  } catch (const std::exception& failure) {
    tk::show_error("錯誤", std::string("清理設定檔失敗! ") + failure.what());
  }
  tk::focus_force(target_window);
}
