#pragma once
// Message boxes and the file and folder choosers behind one interface, so
// tests can replace them with a recorder. Callable from any thread: the box
// opens on the UI thread and the caller waits until it was closed.
#include <memory>
#include <string>

namespace tk {

enum class box_kind { info, warning, error };

class dialogs {
 public:
  virtual ~dialogs() = default;
  virtual void message_box(box_kind kind, const std::string& title, const std::string& text) = 0;
  virtual std::string ask_open_file() = 0;  // "" when cancelled
  virtual std::string ask_directory() = 0;  // "" when cancelled
};

// The toolkit's own tk_messageBox / tk_getOpenFile / tk_chooseDirectory,
// opened without a parent of their own (so over the main window).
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
