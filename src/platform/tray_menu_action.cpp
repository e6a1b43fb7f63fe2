#include <cstdio>
#include <exception>

#include "platform/tray.h"

namespace platform {

void run_menu_action(const tray_menu_item& item) {
  // A failing action ends that action only; the tray goes on.
  try {
    if (item.action) item.action();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Exception in tray action %s\n%s\n", item.text.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "Exception in tray action %s\n", item.text.c_str());
  }
}

}  // namespace platform
