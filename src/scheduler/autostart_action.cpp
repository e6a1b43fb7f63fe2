// The settings window's autostart button: register the program to start
// hidden at logon, then confirm. A failure is not caught, so it ends the
// action before the box and the focus change.
#include "corvane.h"
#include "platform/autostart.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"

void corvane::add_corvane_to_background_program(const std::string& target_window) {
  platform::add_autostart(root_dir);
  tk::show_info("資訊", "加入開機啟動項成功!");
  tk::focus_force(target_window);
}
