#include "tk/widgets.h"

#include "tk/call.h"

namespace tk {
namespace {
unsigned long next_child = 0;
}

std::string child_path(const std::string& parent, const std::string& base) {
  std::string name = base + std::to_string(++next_child);
  return parent == "." ? "." + name : parent + "." + name;
}

std::string make_toplevel(const std::string& master, const std::string& title,
                          const std::string& geometry) {
  std::string w = child_path(master, "top");
  call({"toplevel", w});
  call({"wm", "title", w, title});
  call({"wm", "geometry", w, geometry});
  return w;
}

bool window_exists(const std::string& window) {
  return call({"winfo", "exists", window}) == "1";
}

void focus_force(const std::string& window) { call({"focus", "-force", window}); }

void destroy(const std::string& window) { call({"destroy", window}); }

}  // namespace tk
