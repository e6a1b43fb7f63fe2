// The wallpaper at start and on every size change: the file is decoded once
// (not again at the window's first size event, nor at a resize), a changed or
// deleted file is noticed at the next redraw, and the size changes of a drag
// are drawn once, off the UI thread, never by a result that came too late.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tk/call.h"
#include "tk/photo.h"
#include "window/main_window_support.h"
#include "window/picture_cache.h"
#include "window/picture_files.h"
#include "window/wallpaper_redraw.h"

namespace {

TEST_F(main_window_test, wallpaper_is_decoded_once_and_a_changed_or_deleted_file_is_noticed) {
  const std::string wall = dir->file("wall.png");
  picture_files::write_two_halves(wall, 1600, 900, "red", "blue");
  corvane& p = build(config_lines({"SetBackground>{\"" + wall + "\"}"}));
  tk::call({"wm", "geometry", ".", "1400x860"});
  settle();
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "width", p.main_label}) == "1400"; }));

  auto shown_size = [&] {
    const std::string item = tk::split_list(tk::call({p.main_label, "find", "all"})).at(0);
    const std::string image = tk::call({p.main_label, "itemcget", item, "-image"});
    return tk::call({"image", "width", image}) + "x" + tk::call({"image", "height", image});
  };
  auto canvas_size = [&] {
    return tk::call({"winfo", "width", p.main_label}) + "x" + tk::call({"winfo", "height", p.main_label});
  };
  ASSERT_TRUE(pump_until([&] { return !p.main_label_redraw->busy() && shown_size() == canvas_size(); }))
      << "the size event redrew the picture";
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

// A canvas of its own, and the sizes of the pictures the redraw showed on it.
class coalesced_redraw : public main_window_test {
 protected:
  void SetUp() override {
    main_window_test::SetUp();
    wall = dir->file("wall.png");
    picture_files::write_two_halves(wall, 2400, 1600, "red", "blue");
    make_program();  // the toolkit, started on this thread
    tk::call({"canvas", ".c"});
    wallpaper_cache().clear();
  }
  std::shared_ptr<wallpaper_redraw> attach(std::chrono::milliseconds settle) {
    return wallpaper_redraw::attach(
        ".c",
        [this](std::shared_ptr<tk::photo> picture) {
          shown.push_back(std::to_string(picture->width()) + "x" + std::to_string(picture->height()));
          last = std::move(picture);
        },
        settle);
  }
  std::string wall;
  std::vector<std::string> shown;
  std::shared_ptr<tk::photo> last;
};

TEST_F(coalesced_redraw, a_burst_of_sizes_costs_one_resample_after_it_settles) {
  auto redraw = attach(std::chrono::milliseconds(300));
  const int before = wallpaper_cache().resamples();
  for (int i = 0; i < 20; ++i) {
    redraw->request(wall, 1000 + 20 * i, 600 + 10 * i);
    pump_for(std::chrono::milliseconds(5));  // a drag's pace: well inside the settle time
  }
  EXPECT_TRUE(shown.empty()) << "nothing drawn while the burst goes on";
  ASSERT_TRUE(pump_until([&] { return !redraw->busy(); }));
  EXPECT_EQ(shown, std::vector<std::string>{"1380x790"});
  EXPECT_EQ(wallpaper_cache().resamples() - before, 1);
}

TEST_F(coalesced_redraw, a_result_overtaken_while_it_was_made_is_never_shown) {
  struct overtaking {
    const char* name;
    void (*after)(wallpaper_redraw& redraw, const std::string& wall);
    std::vector<std::string> shown;
  };
  const std::vector<overtaking> cases{
      {"by a newer size", [](wallpaper_redraw& r, const std::string& w) { r.request(w, 700, 400); }, {"700x400"}},
      {"by a drawing made another way", [](wallpaper_redraw& r, const std::string&) { r.cancel(); }, {}},
  };
  for (const overtaking& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    auto redraw = attach(std::chrono::milliseconds(1));
    const int before = wallpaper_cache().resamples();
    redraw->request(wall, 900, 500);
    // The settle timer fires and the resample starts on its thread; its
    // result can only be shown by an event this thread handles, and none is
    // handled until it has been overtaken.
    const std::string timer = tk::call({"after", "info"});
    ASSERT_FALSE(timer.empty());
    ASSERT_TRUE(pump_until([&] { return tk::call({"after", "info"}).empty(); }));
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         wallpaper_cache().resamples() == before && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(wallpaper_cache().resamples(), before + 1) << "the 900x500 picture was made";
    c.after(*redraw, wall);
    ASSERT_TRUE(pump_until([&] { return !redraw->busy(); }));
    pump_for(std::chrono::milliseconds(200));  // the late result's event, had it been kept
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
