#pragma once
// Message boxes and the file and folder choosers behind one interface, so
// tests can replace them with a recorder. Callable from any thread: the box
// opens on the UI thread and the caller waits until it was closed.
#include <memory>
#include <string>

#include "tk/asker.h"

namespace tk {

enum class box_kind { info, warning, error };

class dialogs {
 public:
  virtual ~dialogs() = default;
  // UI thread; returns once the box was closed.
  virtual void message_box(box_kind kind, const std::string& title, const std::string& text) = 0;
  // Any thread; `asker` is the window that asked (see asker.h), "" for the
  // main window. By default: message_box on the UI thread.
  virtual void show_box(box_kind kind, const std::string& title, const std::string& text,
                        const std::string& asker);
  // UI thread; `asker` as above.
  virtual std::string ask_open_file_for(const std::string& asker);  // "" when cancelled
  virtual std::string ask_directory_for(const std::string& asker);  // "" when cancelled
  virtual std::string ask_open_file() = 0;
  virtual std::string ask_directory() = 0;
};

// The toolkit's boxes and choosers. On X11 every box is its own window over
// the window that asked (message_box.h) and the choosers open over it too;
// on Windows they are the native ones without a parent.
std::shared_ptr<dialogs> toolkit_dialogs();

void set_dialogs(std::shared_ptr<dialogs> d);
dialogs& current_dialogs();

// The usual ways in: titles "資訊", "警告", "錯誤" come from the caller.
void show_info(const std::string& title, const std::string& text);
void show_warning(const std::string& title, const std::string& text);
void show_error(const std::string& title, const std::string& text);
std::string ask_open_file();
std::string ask_directory();

}  // namespace tk
