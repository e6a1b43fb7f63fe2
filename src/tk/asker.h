#pragma once
// Which window asked for a box or a chooser. A callback runs with its owner
// window as the asker; a background thread names its window itself. With no
// asker, the main window asked.
#include <string>

namespace tk {

// Sets the calling thread's asker for as long as it lives (nests).
class asker_scope {
 public:
  explicit asker_scope(std::string window);
  ~asker_scope();
  asker_scope(const asker_scope&) = delete;
  asker_scope& operator=(const asker_scope&) = delete;

 private:
  std::string previous_;
};

// The calling thread's asker: a widget path, or "" when none was set.
std::string asking_window();

// UI thread: the top-level window that a box for `asker` belongs to — the
// asker's toplevel while it exists, else the main window ".".
std::string asking_toplevel(const std::string& asker);

}  // namespace tk
