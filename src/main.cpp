// The start-up sequence.
#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base64_assets_data/stored_assets.h"
#include "books/config_file_io.h"
#include "common/console.h"
#include "common/paths.h"
#include "common/start_folder.h"
#include "common/u8path.h"
#include "corvane.h"
#include "platform/instance_lock.h"
#include "platform/locale_text.h"
#include "platform/memory.h"
#include "platform/program_run.h"
#include "platform/tray.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/interp.h"

namespace {

// A box before the main window exists: the root window stays hidden.
void early_error_box(const std::string& text) {
  tk::create_interp();
  tk::call({"wm", "withdraw", "."});
  tk::show_error("錯誤", text);
}

}  // namespace

int main(int argc, char** argv) {
  console_start();
  platform::limit_heap_arenas();
  platform::prepare_tray_toolkit();
  std::vector<std::string> args = platform::command_line_arguments(argc, argv);
  // The logon start runs in the system folder: the folder the autostart value
  // names is entered before any file is read or written. One that is gone
  // ends the start with its box, and nothing is written anywhere.
  if (std::optional<std::string> folder = start_folder_argument(args)) {
    try {
      platform::set_working_directory(*folder);
    } catch (const std::exception& e) {
      const std::string text =
          fmt::format(fmt::runtime("無法啟動工具主函數。 無法進入啟動資料夾 {}: {}"), *folder, e.what());
      try {
        early_error_box(text);
      } catch (const std::exception& box_failure) {
        std::fprintf(stderr, "%s\n(%s)\n", text.c_str(), box_failure.what());
      }
      console_flush();
      platform::end_process(0);
    }
  }
  std::optional<platform::instance_lock> me;
  // Text files "in the system's code page" use the user's locale.
  platform::adopt_user_locale();
  try {
    // build/data.txt is rewritten from "assets" on every start, before the
    // instance check, so a refused second start has rewritten it too.
    base64_assets_data::auto_convert(path_from_utf8(platform::working_directory()));
    // The working directory at start holds the configuration and "assets".
    root_dir = platform::working_directory();
    config = join_path(root_dir, "config.ini");
    // One instance per program file: a second start of the same file is
    // refused with a box; copies in other folders run side by side.
    try {
      me.emplace(platform::instance_lock::acquire(platform::program_file_path()));
    } catch (const platform::lock_held_by_another&) {
      early_error_box(
          "啟動Corvane失敗，因為已有Corvane的背景程式在執行。如需打開視窗，請查看系統托盤是否有已開啟的程式並右鍵>打開視窗。您也可以關閉背景程式來釋放執行權限。");
      return 0;
    } catch (const platform::lock_unavailable& e) {
      // Not another instance: someone else's file, or a folder the lock
      // cannot be made in. Silence would leave the user guessing.
      std::fprintf(stderr, "Corvane: cannot take the lock file %s: %s\n", e.lock_file().c_str(), e.what());
      try {
        early_error_box(
            fmt::format(fmt::runtime("啟動Corvane失敗，無法使用執行鎖定檔:\n{}\n{}"), e.lock_file(), e.what()));
      } catch (const std::exception&) {
      }
      return 1;
    }
    // First start: no "assets" entry (a file of that name counts) means the
    // stored pictures are written out; a damaged folder is left as it is.
    if (!books::path_exists(join_path(root_dir, "assets"))) base64_assets_data::auto_extract(path_from_utf8(root_dir));
  } catch (const std::exception& e) {
    console_flush();
    std::fprintf(stderr, "Corvane: %s\n", e.what());
    return 1;
  }

  // Builds the window and runs the event loop; returns when the program
  // quits. A failure up to the event loop is shown in a box.
  try {
    // The object lives until the process ends: the tray and scheduler
    // threads still use it while the process goes down.
    new corvane(startup_options{args, true});
  } catch (const std::exception& e) {
    try {
      early_error_box(std::string("無法啟動工具主函數。 ") + e.what());
    } catch (const std::exception& box_failure) {
      std::fprintf(stderr, "無法啟動工具主函數。 %s\n(%s)\n", e.what(), box_failure.what());
    }
  }
  // Background threads end with the process; nothing of theirs may be
  // torn down under them by static destructors, so the process ends here.
  console_flush();
  std::fflush(stderr);
  platform::end_process(0);
}
