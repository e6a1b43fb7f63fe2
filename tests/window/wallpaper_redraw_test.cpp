// The wallpaper at start and on every size change: the file is decoded once
// (not again at the window's first size event, nor at a resize) and a
// changed or deleted file is noticed at the next redraw.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tk/call.h"
#include "window/main_window_support.h"
#include "window/picture_cache.h"
#include "window/picture_files.h"

namespace {

TEST_F(main_window_test, wallpaper_is_decoded_once_and_a_changed_or_deleted_file_is_noticed) {
  const std::string wall = dir->file("wall.png");
  picture_files::write_two_halves(wall, 1600, 900, "red", "blue");
  corvane& p = build(config_lines({"SetBackground>{\"" + wall + "\"}"}));
  tk::call({"wm", "geometry", ".", "1400x860"});
  settle();
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "width", p.main_label}) == "1400"; }));
  pump_for(std::chrono::milliseconds(100));

  auto shown_size = [&] {
    const std::string item = tk::split_list(tk::call({p.main_label, "find", "all"})).at(0);
    const std::string image = tk::call({p.main_label, "itemcget", item, "-image"});
    return tk::call({"image", "width", image}) + "x" + tk::call({"image", "height", image});
  };
  auto canvas_size = [&] {
    return tk::call({"winfo", "width", p.main_label}) + "x" + tk::call({"winfo", "height", p.main_label});
  };
  EXPECT_EQ(shown_size(), canvas_size()) << "the size event redrew the picture";
  EXPECT_EQ(wallpaper_cache().decodes(), 1) << "built, mapped and resized: one decode";

  // A file changed on disk shows at the next redraw.
  picture_files::write_two_halves(wall, 1600, 900, "#00a000", "blue");
  std::filesystem::last_write_time(wall, std::filesystem::last_write_time(wall) + std::chrono::seconds(2));
  p.resize_main_label(true);
  EXPECT_EQ(wallpaper_cache().decodes(), 2);
  const std::string item = tk::split_list(tk::call({p.main_label, "find", "all"})).at(0);
  const std::string image = tk::call({p.main_label, "itemcget", item, "-image"});
  EXPECT_EQ(tk::call({image, "get", "5", "100"}), "0 160 0");

  // A deleted one fails the redraw; the picture shown stays.
  std::filesystem::remove(wall);
  EXPECT_THROW(p.resize_main_label(true), std::exception);
  EXPECT_EQ(tk::split_list(tk::call({p.main_label, "find", "all"})).size(), 1u);
}

}  // namespace
