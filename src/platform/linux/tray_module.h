#pragma once
// Between the program and its tray module. The module holds everything of
// the tray that needs GTK and appindicator, so the program starts without
// those libraries; the tray thread loads it when it starts the tray.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/tray.h"

namespace platform::tray_module {

// One icon as the module made it; the calls are those of platform::tray_icon.
class icon {
 public:
  virtual ~icon() = default;
  virtual void run() = 0;
  virtual bool shown() const = 0;
  virtual void stop() = 0;
  virtual std::vector<std::string> menu_texts() = 0;
  virtual void press_item(std::size_t index) = 0;
};

// The module's entry points, looked up by these names. Nothing thrown
// crosses the boundary: a refusal comes back as null with its reason.
using start_toolkit_fn = bool (*)();
using make_icon_fn = icon* (*)(const std::string& name, const std::string& title, const tray_picture& picture,
                               std::vector<tray_menu_item>* menu, std::string* why);
inline constexpr const char* start_toolkit_symbol = "corvane_tray_start_toolkit";
inline constexpr const char* make_icon_symbol = "corvane_tray_make_icon";
inline constexpr const char* file_name = "corvane-tray.so";

}  // namespace platform::tray_module
