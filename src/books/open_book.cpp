// open_book: starts a registered book's executable; called from the UI
// thread (open-book window) and from the scheduler thread.
#include <exception>
#include <string>

#include "books/launch_failure.h"
#include "corvane.h"
#include "platform/process.h"
#include "tk/dialogs.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"

void corvane::open_book(const std::string& target_window, const std::string& book_name,
                        const std::string& book_path) {
  try {
    platform::start_program(book_path);
  } catch (const std::exception& failure) {
    // Waits until the box is closed, whichever thread we are on.
    tk::show_error("錯誤", books::launch_failure_text(book_name, failure.what()));
    tk::invoke_on_ui([&] { tk::focus_force(target_window); });
  }
}
