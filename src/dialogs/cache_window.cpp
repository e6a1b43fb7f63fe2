// cache_book: the cache window and its copy threads.
#include "dialogs/cache_window.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/console.h"
#include "common/detached_thread.h"
#include "common/paths.h"
#include "corvane.h"
#include "dialogs/folder_copy.h"
#include "dialogs/live_label.h"
#include "platform/atomic_file.h"
#include "platform/file_copy.h"
#include "platform/locale_text.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/picture.h"

namespace dialogs {
namespace {

// After a box the window takes the focus back, if it is still there.
void focus_back(const std::string& window) {
  tk::invoke_on_ui([&window] { tk::focus_force(window); });
}

// UI thread: the run's status label, or none when the window is gone.
std::shared_ptr<live_label> make_status_label(const std::string& window) {
  if (!tk::window_exists(window)) return nullptr;
  std::string label = tk::child_path(window, "status");
  tk::call({"label", label, "-text", "等待中....", "-font", arial_10(), "-anchor", "center"});
  tk::call({"pack", label});
  return live_label::attach(window, label);
}

// Writes the log anew in the locale's character set, or as UTF-8 where that
// lacks a character of it, so that every name reads back. A name that is not
// valid text shows its odd bytes escaped.
void write_error_log(const std::string& log_file, const std::string& error_log) {
  platform::write_file_atomically(log_file, platform::text_file_bytes(error_log));
}

void report(const copy_result& copied, const std::string& window, const std::string& log_root) {
  if (copied.failed.empty()) {
    tk::show_info("資訊", "緩存成功!");
    focus_back(window);
    return;
  }
  tk::show_warning("警告", "某些文件緩存失敗。");
  focus_back(window);
  std::string error_log;
  for (const copy_failure& f : copied.failed)
    error_log += fmt::format(fmt::runtime("無法移動檔案 {} 錯誤: {}"), f.path, f.text) + "\r\n";
  try {
    std::string logs = join_path(log_root, "logs");
    if (std::string failure = platform::make_folders(logs); !failure.empty()) throw std::runtime_error(failure);
    write_error_log(join_path(logs, "error.txt"), error_log);
    tk::show_warning("警告", "請檢查logs/error.txt以獲得更多資訊。");
  } catch (const std::exception& e) {
    tk::show_error("錯誤", fmt::format(fmt::runtime("儲存日誌失敗! {}"), e.what()));
  }
  focus_back(window);
}

}  // namespace

void do_cache(const std::string& source_folder, const std::string& cache_folder, const std::string& window,
              const std::string& log_root) {
  std::shared_ptr<live_label> status = tk::invoke_on_ui([&window] { return make_status_label(window); });

  copy_callbacks callbacks;
  std::string line;
  callbacks.on_file = [&](const std::string& src_file) {
    line = fmt::format(fmt::runtime("拷貝{}..."), src_file);
    // A closed window no longer shows the line; the copy goes on regardless.
    if (status) status->show(line);
    console_line(line);
  };
  copy_result copied =
      copy_tree(source_folder, cache_destination(cache_folder, source_folder), callbacks, cache_folder);
  if (status) status->flush();  // the boxes find the last file on the label

  report(copied, window, log_root);
  tk::invoke_on_ui([&window] { tk::destroy(window); });
}

cache_window_parts open_cache_window(corvane& program) {
  cache_window_parts parts;
  std::string cache_view = make_fixed_window(program.window, "緩存電子書檔案", "500x320", program.download_icon);
  parts.window = cache_view;

  std::string sel_a_path_message = tk::child_path(cache_view, "label");
  tk::call({"label", sel_a_path_message, "-text",
            "請先選擇要緩存的電子書路徑\n(檔案夾內可包含多個電子書)\n所有檔案將緩存到工具根目錄的cache資料夾", "-font",
            arial_10()});
  tk::call({"pack", sel_a_path_message, "-anchor", "n", "-padx", "10", "-pady", "10"});

  {
    tk::asker_scope asking(cache_view);  // the chooser opens over the new window
    parts.path = tk::ask_directory();
  }
  tk::focus_force(cache_view);

  parts.cache_folder = join_path(root_dir, "cache");
  if (std::string failure = platform::make_folders(parts.cache_folder); !failure.empty())
    throw std::runtime_error(failure);

  parts.start_btn = tk::child_path(cache_view, "button");
  parts.progress = tk::child_path(cache_view, "progress");
  std::string source = parts.path, cache_folder = parts.cache_folder, progress = parts.progress;
  std::string log_root = root_dir;
  std::string start_progress = tk::make_command(cache_view, [=] {
    tk::call({progress, "start", "5"});
    start_detached_thread([=] {
      tk::asker_scope asking(cache_view);  // the run's boxes open over its window
      try {
        do_cache(source, cache_folder, cache_view, log_root);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in thread cache\n%s\n", e.what());
      }
    });
  });
  tk::call({"button", parts.start_btn, "-text", "開始緩存", "-padx", "10", "-pady", "10", "-borderwidth", "2",
            "-relief", "groove", "-background", "#fcf003", "-foreground", "black", "-command", start_progress});
  tk::keep_colours_under_mouse(parts.start_btn);
  tk::call({"pack", parts.start_btn});
  tk::call({"ttk::progressbar", parts.progress, "-length", "350", "-mode", "determinate"});
  tk::call({"pack", parts.progress, "-side", "bottom", "-pady", "10"});
  tk::grow_to_fit(cache_view);
  return parts;
}

}  // namespace dialogs

void corvane::cache_book() { dialogs::open_cache_window(*this); }
