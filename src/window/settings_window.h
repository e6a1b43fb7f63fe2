#pragma once
// The settings window: configuration file, look and global settings in one
// grid of ten buttons and a colour box. Its widget paths are handed back so
// the caller (and tests) can reach them.
#include <string>

class corvane;

namespace ui {

struct settings_widgets {
  std::string settings;         // the toplevel
  std::string settings_layout;  // the frame that holds the grid
  std::string btn;              // 清理設定檔
  std::string btn2;             // 更換背景圖片
  std::string btn3;             // 重置背景
  std::string btn4;             // 更改按鍵條顏色
  std::string btn5;             // 更改背景顏色
  std::string btn6;             // 重置按鍵條顏色
  std::string btn7;             // 將排程加入\n系統啟動項
  std::string btn8;             // 重啟排程
  std::string btn9;             // 打開工具根目錄
  std::string btn10;            // 編輯設定檔
  std::string label_config_info;
  std::string label_theme_info;
  std::string label_color_box_info;
  std::string label_global_info;
  std::string separator;
  std::string separator2;
  std::string color_box;
};

// Builds one settings window and returns at once. A failure while building
// ends it where it happened, leaving the window with what was already made.
settings_widgets build_settings_window(corvane& program);

}  // namespace ui
