#pragma once
// The texts of the main window's buttons, in their order: built with them,
// and readied in the toolkit before the window is built.
#include <array>

namespace main_window_texts {

inline constexpr std::array<const char*, 6> picture_buttons{"OpenBook", "新增電子書", "快速搜索",
                                                            "打開瀏覽器", "緩存電子書檔案", "排程"};
inline constexpr const char* about_button = "關於";

}  // namespace main_window_texts
