// The background area's redraw (size test, wallpaper / colour / neither),
// its reset, and the tool bar's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane.h"
#include "tk/call.h"
#include "tk/photo.h"
#include "window/main_window_support.h"
#include "window/picture_files.h"
#include "window/wallpaper_redraw.h"

namespace {

// 'r', 'g' or 'b' for a clearly red, green or blue "r g b" answer of a photo.
char dominant(const std::string& rgb) {
  // The photo's answer is split into words, and v.at throws std::out_of_range when fewer than
  // three come back, so a malformed answer fails the test instead of reading past the list.
  auto v = tk::split_list(rgb);
  const int r = std::stoi(v.at(0)), g = std::stoi(v.at(1)), b = std::stoi(v.at(2));
  // A channel counts as dominant only above 200 while the other two stay below 50: "250 10 12"
  // gives 'r', but a mixed pixel such as "128 128 128" gives '?', so a blurred seam never passes
  // as either half.
  if (r > 200 && g < 50 && b < 50) return 'r';
  if (g > 200 && r < 50 && b < 50) return 'g';
  if (b > 200 && r < 50 && g < 50) return 'b';
  return '?';
}

// Each test starts from a built, settled main window whose config sets only a white background
// colour.
class look : public main_window_test {
 protected:
  void SetUp() override {
    main_window_test::SetUp();
    // Both pictures have a red left half and a blue right half: a 640x360 JPEG and a 300x200 PNG,
    // each smaller than the canvas, so drawing either one must stretch it.
    picture_files::write_two_halves(dir->file("wall.jpg"), 640, 360, "red", "blue");
    picture_files::write_two_halves(dir->file("wall.png"), 300, 200, "red", "blue");
    // The config text is kept so tests can check afterwards that the file on disk was not
    // rewritten.
    text = config_lines({"SetBackgroundColor>{#ffffff}"});
    p = &build(text);
    // Once settled, the stored width and height equal the canvas size, so a non-forced redraw in a
    // test sees no size change.
    settle();
  }

  // A button's colour shows in four places: its stored fill, the drawn face, its corner colour and
  // its widget background; every button must agree in all four.
  void expect_buttons(const std::string& color) {
    for (const auto& b : p->btn_list) {
      EXPECT_EQ(b->fill_color(), color);
      EXPECT_EQ(face(*b), color);
      EXPECT_EQ(b->corner_color(), color);
      EXPECT_EQ(bg(b->path()), color);
    }
  }

  // These sizes come from the toolkit, not from the stored fields, so comparing the two checks
  // what the redraw recorded.
  int canvas_width() const { return std::stoi(tk::call({"winfo", "width", p->main_label})); }
  int canvas_height() const { return std::stoi(tk::call({"winfo", "height", p->main_label})); }

  // Only images whose name contains "corvane_photo" are counted, so images the toolkit or other
  // code made do not disturb the leak checks.
  size_t photo_count() const {
    size_t n = 0;
    for (const auto& name : tk::split_list(tk::call({"image", "names"})))
      if (name.find("corvane_photo") != std::string::npos) ++n;
    return n;
  }

  // Wallpaper mode, drawn once at the current size.
  void draw_wallpaper(const std::string& file) {
    p->main_label_background_path = dir->file(file);
    // Forced, because the size has not changed since settle and an unforced call would draw
    // nothing.
    p->resize_main_label(true);
    // An ASSERT in a void helper only returns from the helper; the calling test goes on after a
    // failure here.
    ASSERT_EQ(items().size(), 1u);
  }

  // items().at(0) throws when the canvas is empty, so this is only asked while a wallpaper item
  // exists.
  std::string shown_image() const { return tk::call({p->main_label, "itemcget", items().at(0), "-image"}); }

  corvane* p = nullptr;
  std::string text;
};

TEST_F(look, unchanged_size_without_force_draws_nothing_even_after_the_settings_changed) {
  // Precondition of the test: the stored size matches the canvas, so the unforced calls below see
  // no size change.
  ASSERT_EQ(p->main_label_width, canvas_width());
  ASSERT_EQ(p->main_label_height, canvas_height());
  p->main_label_background_color = "#123456";
  p->resize_main_label(false);
  // The new colour is stored but not applied, because an unforced call at an unchanged size draws
  // nothing.
  EXPECT_EQ(bg(p->main_label), "#ffffff");
  expect_buttons("#ffffff");

  p->main_label_background_path = dir->file("wall.jpg");
  p->resize_main_label(false);
  // A wallpaper path is now set as well, yet no picture item appears for the same reason.
  EXPECT_TRUE(items().empty());

  // Forced, the same size redraws.
  p->main_label_background_path.reset();
  p->resize_main_label(true);
  EXPECT_EQ(bg(p->main_label), "#123456");
  expect_buttons("#123456");
}

// The new size reaches the redraw only through the window's <Configure> binding, hence the
// pumping; 850 is the 900-pixel window minus the 50-pixel tool bar row.
TEST_F(look, window_resize_redraws_through_the_binding_and_stores_the_new_size) {
  p->main_label_background_color = "#00ff00";
  tk::call({"wm", "geometry", ".", "1400x900"});
  ASSERT_TRUE(pump_until([&] { return p->main_label_width == 1400; }));
  EXPECT_EQ(p->main_label_height, 850);
  EXPECT_EQ(bg(p->main_label), "#00ff00");
  expect_buttons("#00ff00");
  // The window goes back to 1280x800; the wait's result is not checked.
  tk::call({"wm", "geometry", ".", "1280x800"});
  pump_until([&] { return p->main_label_width == 1280; });
}

// Both file formats go through the same checks, each labelled by SCOPED_TRACE.
TEST_F(look, wallpaper_fills_the_canvas_and_leaves_colour_and_buttons_alone) {
  for (const char* file : {"wall.jpg", "wall.png"}) {
    SCOPED_TRACE(file);
    p->main_label_background_color = "#00ff00";
    draw_wallpaper(file);
    const std::string item = items()[0];
    EXPECT_EQ(tk::call({p->main_label, "type", item}), "image");
    // With coordinates "0.0 0.0" and anchor nw, the picture's top-left corner sits at the canvas
    // origin.
    EXPECT_EQ(tk::call({p->main_label, "coords", item}), "0.0 0.0");
    EXPECT_EQ(tk::call({p->main_label, "itemcget", item, "-anchor"}), "nw");
    ASSERT_TRUE(p->main_label_image);
    EXPECT_EQ(shown_image(), p->main_label_image->name());
    // The scaled photo is exactly the canvas size, so the wallpaper is stretched to fill it.
    EXPECT_EQ(p->main_label_image->width(), canvas_width());
    EXPECT_EQ(p->main_label_image->height(), canvas_height());
    // Stretched over the whole canvas: red at the left edge, blue at the right.
    EXPECT_EQ(dominant(tk::call({shown_image(), "get", "0", "300"})), 'r');
    EXPECT_EQ(dominant(tk::call({shown_image(), "get", std::to_string(canvas_width() - 1), "300"})), 'b');
    // Wallpaper mode ignores the stored green: the canvas and the buttons stay white.
    EXPECT_EQ(bg(p->main_label), "#ffffff");
    expect_buttons("#ffffff");
  }
}

TEST_F(look, canvas_holds_one_item_and_one_picture_after_many_redraws) {
  draw_wallpaper("wall.jpg");
  const size_t photos = photo_count();
  // Even passes fake a size change and odd passes force the redraw, so both paths are exercised 25
  // times in all.
  for (int i = 0; i < 25; ++i) {
    if (i % 2) {
      p->resize_main_label(true);
    } else {
      // -1 never equals a real canvas width, so the unforced call below treats the size as
      // changed.
      p->main_label_width = -1;  // as after a size change
      p->resize_main_label(false);
    }
    ASSERT_EQ(items().size(), 1u) << "after redraw " << i;
  }
  // A redraw can still be pending after the calls return, so the loop runs until the redraw object
  // is idle before pictures are counted.
  ASSERT_TRUE(pump_until([&] { return !p->main_label_redraw->busy(); }));
  ASSERT_EQ(items().size(), 1u);
  // The baseline was taken with one wallpaper shown, so an equal count means no redraw left an
  // extra photo behind.
  EXPECT_EQ(photo_count(), photos) << "each redraw releases the picture before it";
  EXPECT_EQ(shown_image(), p->main_label_image->name());
}

TEST_F(look, colour_mode_clears_the_picture_and_recolours_every_button) {
  draw_wallpaper("wall.png");
  const size_t photos = photo_count();
  p->main_label_background_path.reset();
  p->main_label_background_color = "#0a0b0c";
  p->resize_main_label(true);
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(p->main_label_image);
  // One photo fewer than while the wallpaper was shown: switching to colour mode released it.
  EXPECT_EQ(photo_count(), photos - 1);
  EXPECT_EQ(bg(p->main_label), "#0a0b0c");
  // Six buttons are asserted first, so the loop in expect_buttons cannot pass on an empty list.
  ASSERT_EQ(p->btn_list.size(), 6u);
  expect_buttons("#0a0b0c");
}

TEST_F(look, neither_mode_stores_the_size_and_changes_nothing) {
  draw_wallpaper("wall.jpg");
  const std::string picture = shown_image();
  p->main_label_background_path.reset();
  p->main_label_background_color.reset();
  // 5 by 6 differs from the canvas, so the unforced call counts as a size change; with neither
  // path nor colour it stores the real size and draws nothing.
  p->main_label_width = 5;
  p->main_label_height = 6;
  p->resize_main_label(false);
  EXPECT_EQ(p->main_label_width, canvas_width());
  EXPECT_EQ(p->main_label_height, canvas_height());
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(shown_image(), picture);
  EXPECT_EQ(bg(p->main_label), "#ffffff");
  expect_buttons("#ffffff");
}

TEST_F(look, failed_picture_keeps_the_old_one_and_is_not_retried_at_that_size) {
  draw_wallpaper("wall.jpg");
  const std::string picture = shown_image();
  p->main_label_background_path = dir->file("gone.jpg");
  // Forced, the failure comes back to the caller.
  EXPECT_THROW(p->resize_main_label(true), std::exception);
  EXPECT_EQ(shown_image(), picture);

  // From a size change it is reported on stderr once the size settles, and
  // the window goes on.
  p->main_label_width = 7;
  // Stderr is captured before the call because the failure is only reported later, while events
  // are pumped.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(p->resize_main_label(false));
  // The size is stored before the failing draw, which is what keeps the same size from being tried
  // again.
  EXPECT_EQ(p->main_label_width, canvas_width()) << "the size is stored before drawing";
  const bool settled = pump_until([&] { return !p->main_label_redraw->busy(); });
  const std::string reported = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(settled);
  EXPECT_NE(reported.find("the wallpaper could not be drawn"), std::string::npos) << reported;
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(shown_image(), picture);
  // At the stored size an unforced call starts no new attempt, so the redraw stays idle.
  p->resize_main_label(false);
  EXPECT_FALSE(p->main_label_redraw->busy()) << "not tried again at that size";

  // The next size tries again.
  p->main_label_background_path = dir->file("wall.png");
  tk::call({"wm", "geometry", ".", "1350x820"});
  ASSERT_TRUE(pump_until([&] { return p->main_label_width == 1350 && !p->main_label_redraw->busy(); }));
  EXPECT_NE(shown_image(), picture);
  // The new picture is scaled to the new 1350-pixel width.
  EXPECT_EQ(p->main_label_image->width(), 1350);
  tk::call({"wm", "geometry", ".", "1280x800"});
  pump_until([&] { return p->main_label_width == 1280; });
}

TEST_F(look, reset_makes_everything_white_and_later_redraws_draw_nothing) {
  draw_wallpaper("wall.png");
  p->main_label_background_color = "#00ff00";
  testing::internal::CaptureStdout();
  p->reset_main_label();
  const std::string out = testing::internal::GetCapturedStdout();
  // The reset prints the white colour as its own line on stdout.
  EXPECT_NE(out.find("#ffffff\n"), std::string::npos) << out;
  EXPECT_FALSE(p->main_label_background_path.has_value());
  EXPECT_FALSE(p->main_label_background_color.has_value());
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(p->main_label_image);
  EXPECT_EQ(bg(p->main_label), "#ffffff");
  expect_buttons("#ffffff");

  // Width 3 makes the first call a size change and the second is forced; neither draws anything,
  // because the reset cleared both path and colour.
  p->main_label_width = 3;
  p->resize_main_label(false);
  p->resize_main_label(true);
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(bg(p->main_label), "#ffffff");
  // The reset leaves the config file exactly as the fixture wrote it.
  EXPECT_EQ(read_config(), text) << "the caller edits the file, not the reset";
}

TEST_F(look, reset_takes_the_buttons_colour_from_the_canvas) {
  p->main_label_background_color = "#00ff00";
  p->resize_main_label(true);
  expect_buttons("#00ff00");
  testing::internal::CaptureStdout();
  p->reset_main_label();
  // The reset's console output is captured and discarded.
  testing::internal::GetCapturedStdout();
  expect_buttons("#ffffff");
}

TEST_F(look, tool_bar_colour_changes_the_frame_only_and_writes_nothing) {
  // The packed buttons are listed before the change, so their colours can be checked afterwards.
  const auto packed = tk::split_list(tk::call({"pack", "slaves", p->tool_bar}));
  p->change_tool_bar_color("#123abc");
  EXPECT_EQ(bg(p->tool_bar), "#123abc");
  EXPECT_EQ(p->tool_bar_color, "#123abc");
  // The tool bar's buttons keep their own #85e2ff; only the frame takes the new colour.
  for (const auto& b : packed) EXPECT_EQ(tk::call({b, "cget", "-bg"}), "#85e2ff");
  EXPECT_EQ(read_config(), text);

  // The toolkit rejects "#12", and the failed call leaves both the frame and the stored tool bar
  // colour as they were.
  EXPECT_THROW(p->change_tool_bar_color("#12"), tk::error);
  EXPECT_EQ(bg(p->tool_bar), "#123abc");
  EXPECT_EQ(p->tool_bar_color, "#123abc");
}

}  // namespace
