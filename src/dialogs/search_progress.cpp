// search_book: the progress window and its search thread.
#include "dialogs/search_progress.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "common/console.h"
#include "common/detached_thread.h"
#include "common/event.h"
#include "corvane.h"
#include "dialogs/folder_search_walk.h"
#include "dialogs/live_label.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "window/fixed_window.h"
#include "window/picture.h"

namespace dialogs {
namespace {

// What one search's thread needs; it never touches the program object.
struct search_run {
  search_request request;
  search_window_parts parts;
  thread_event end_event;
  std::shared_ptr<live_label> status;
};

void report_thread_failure(const char* what) { std::fprintf(stderr, "Exception in thread search\n%s\n", what); }

// The walk and the end of a search.
void search_file(search_run& run) {
  search_walk_callbacks callbacks;
  callbacks.should_stop = [&run] {
    if (!run.end_event.is_set()) return false;
    console_line("[info] 搜索執行緒中止!");
    return true;
  };
  callbacks.on_file = [&run](const std::string& path) {
    console_line(path);
    // Once the window is gone the label cannot show the path, and the file
    // is skipped untested, as a failed label update would skip it.
    return run.status->show(path);
  };
  search_walk_result found = walk_for_hits(run.request.search_path, run.request.filter_list, callbacks);
  if (found.stopped) return;  // the window was closed: the hits are dropped

  tk::invoke_on_ui([&run] { tk::destroy(run.parts.window); });
  if (found.hits.empty()) return;
  tk::invoke_on_ui([&run, &found] {
    std::vector<std::string> argv{"lappend", run.request.results_variable};
    argv.insert(argv.end(), found.hits.begin(), found.hits.end());
    tk::call(argv);
  });
}

// The search thread's body.
void start_progress(const std::shared_ptr<search_run>& run) {
  try {
    std::this_thread::sleep_for(run->request.wait);
    // Fails when the window was closed during the wait: the search ends here.
    tk::invoke_on_ui([&run] { tk::call({run->parts.progress, "start", "5"}); });
    search_file(*run);
  } catch (const std::exception& e) {
    report_thread_failure(e.what());
  }
}

}  // namespace

search_window_parts open_search(const search_request& request) {
  auto run = std::make_shared<search_run>();
  run->request = request;
  search_window_parts& parts = run->parts;

  std::string w = tk::make_toplevel(request.in_window, "搜索模式", "400x150");
  parts.window = w;
  // However the window goes away (its close box, the quick-search window it
  // belongs to, the program's end), the walk stops at its next folder and
  // its hits are dropped; a walk that ended first has already handed them on.
  tk::on_destroy(w, [run] { run->end_event.set(); });
  tk::call({"wm", "resizable", w, "0", "0"});
  set_window_icon(w, request.icon_file);
  tk::call({"grab", "set", w});
  tk::call({"wm", "attributes", w, "-topmost", "1"});
  tk::call({"grid", "columnconfigure", w, "0", "-weight", "1"});
  tk::call({"grid", "rowconfigure", w, "1", "-weight", "1"});

  parts.label = tk::child_path(w, "label");
  tk::call({"label", parts.label, "-text", "等待中....", "-font", arial_10(), "-anchor", "center"});
  tk::call({"grid", parts.label, "-row", "0", "-column", "0"});
  parts.progress = tk::child_path(w, "progress");
  tk::call({"ttk::progressbar", parts.progress, "-length", "350", "-mode", "determinate"});
  tk::call({"grid", parts.progress, "-row", "1", "-column", "0", "-pady", "20"});

  run->status = live_label::attach(w, parts.label);

  try {
    start_detached_thread([run] { start_progress(run); });
  } catch (const std::exception& e) {
    tk::show_error("錯誤", fmt::format(fmt::runtime("無法啟動搜索執行緒。 {}"), e.what()));
    tk::focus_force(w);
  }

  // The close box: stop the walk at its next folder, then close.
  std::string do_close_window = tk::make_command(w, [run] {
    run->end_event.set();
    tk::destroy(run->parts.window);
  });
  tk::call({"wm", "protocol", w, "WM_DELETE_WINDOW", do_close_window});
  tk::grow_to_fit(w);
  return parts;
}

}  // namespace dialogs

void corvane::search_book(const std::string& in_window, const std::string& search_path,
                          const std::vector<std::string>& filter_list, const std::string& results_variable) {
  dialogs::search_request request;
  request.in_window = in_window;
  request.search_path = search_path;
  request.filter_list = filter_list;
  request.results_variable = results_variable;
  request.icon_file = search_icon;
  dialogs::open_search(request);
}
