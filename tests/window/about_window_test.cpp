// The About window as built: a fixed-size toplevel with the program icon at
// 230 x 230 on the right and the About text at the top left corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tk/call.h"
#include "tk/widgets.h"
#include "window/about_text.h"
#include "window/about_window.h"
#include "window_fixture.h"

namespace {

class AboutWindow : public window_test {};

// "pack info" and "place info" return alternating option and value words. These are paired into a
// map, so "-side right -fill none" gives -side → right and -fill → none. An odd last word is
// dropped, and a missing key reads as "".
std::map<std::string, std::string> manager_info(const char* manager, const std::string& w) {
  const std::vector<std::string> words = tk::split_list(tk::call({manager, "info", w}));
  std::map<std::string, std::string> info;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) info[words[i]] = words[i + 1];
  return info;
}

bool image_exists(const std::string& name) {
  const std::vector<std::string> names = tk::split_list(tk::call({"image", "names"}));
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(AboutWindow, ShowsThePictureOnTheRightAndTheTextAtTheTopLeft) {
  const ui::about_widgets w = ui::build_about_window(*program);
  // update lays out the window, so winfo reports real sizes and places.
  tk::call({"update"});
  EXPECT_EQ(tk::call({"winfo", "parent", w.about}), ".");
  EXPECT_EQ(tk::call({"wm", "title", w.about}), "關於");
  EXPECT_EQ(tk::call({"winfo", "width", w.about}), "480");
  EXPECT_EQ(tk::call({"winfo", "height", w.about}), "320");
  EXPECT_EQ(tk::call({"wm", "resizable", w.about}), "0 0");
  // The children order is checked as well: the picture label comes first, then the text label.
  EXPECT_EQ(tk::split_list(tk::call({"winfo", "children", w.about})),
            (std::vector<std::string>{w.label, w.about_layout}));

  const std::string photo = tk::call({w.label, "cget", "-image"});
  ASSERT_TRUE(image_exists(photo));
  EXPECT_EQ(tk::call({"image", "width", photo}), "230");
  EXPECT_EQ(tk::call({"image", "height", photo}), "230");
  EXPECT_EQ(manager_info("pack", w.label)["-side"], "right");
  // Centred in height at the right edge.
  const int label_x = std::stoi(tk::call({"winfo", "x", w.label}));
  const int label_w = std::stoi(tk::call({"winfo", "width", w.label}));
  const int label_y = std::stoi(tk::call({"winfo", "y", w.label}));
  const int label_h = std::stoi(tk::call({"winfo", "height", w.label}));
  EXPECT_EQ(label_x + label_w, 480);
  EXPECT_NEAR(label_y + label_h / 2, 160, 1);

  // The text must equal about_text for the default version. It is placed at 0,0, so its top left
  // corner sits at the window's top left corner.
  EXPECT_EQ(tk::call({w.about_layout, "cget", "-text"}), ui::about_text("3.0beta1"));
  EXPECT_EQ(tk::split_list(tk::call({w.about_layout, "cget", "-font"})),
            (std::vector<std::string>{"Arial", "10"}));
  EXPECT_EQ(tk::call({w.about_layout, "cget", "-justify"}), "center");
  auto place = manager_info("place", w.about_layout);
  EXPECT_EQ(place["-x"], "0");
  EXPECT_EQ(place["-y"], "0");
  EXPECT_EQ(tk::call({"winfo", "x", w.about_layout}), "0");
  EXPECT_EQ(tk::call({"winfo", "y", w.about_layout}), "0");
  save_screenshot_if_asked(w.about, "about_window.png");
}

// Each build makes its own photo image. Destroying the first window deletes only its photo, and
// the second photo keeps its 230-pixel width.
TEST_F(AboutWindow, TwoWindowsEachHoldTheirOwnPictureUntilClosed) {
  const ui::about_widgets first = ui::build_about_window(*program);
  const ui::about_widgets second = ui::build_about_window(*program);
  ASSERT_NE(first.about, second.about);
  const std::string first_photo = tk::call({first.label, "cget", "-image"});
  const std::string second_photo = tk::call({second.label, "cget", "-image"});
  EXPECT_NE(first_photo, second_photo);
  EXPECT_TRUE(image_exists(first_photo));
  EXPECT_TRUE(image_exists(second_photo));

  tk::destroy(first.about);
  EXPECT_FALSE(image_exists(first_photo)) << "released with its window";
  EXPECT_TRUE(image_exists(second_photo));
  EXPECT_EQ(tk::call({"image", "width", second_photo}), "230");
}

TEST_F(AboutWindow, OpeningMethodReturnsWithTheWindowBuilt) {
  const std::vector<std::string> before = tk::split_list(tk::call({"winfo", "children", "."}));
  program->about_window();
  // new_root_children compares against the earlier snapshot, so exactly one new toplevel must have
  // appeared.
  const std::vector<std::string> fresh = new_root_children(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(tk::call({"wm", "title", fresh[0]}), "關於");
}

TEST_F(AboutWindow, UnreadablePictureFilesLeaveTheWindowWithoutPictureOrText) {
  // One picture missing at a time, so each case fails for its own reason.
  for (const std::string missing : {"half_life.ico", "Corvane.ico"}) {
    SCOPED_TRACE(missing);
    const std::string kept = dir->file(missing + ".kept");
    // With the picture moved aside, building throws. The toplevel is still there with its title
    // and 480 x 320 size, but it has no children.
    std::filesystem::rename(asset(missing), kept);
    const std::vector<std::string> before = tk::split_list(tk::call({"winfo", "children", "."}));
    EXPECT_ANY_THROW(ui::build_about_window(*program));
    tk::call({"update"});
    const std::vector<std::string> fresh = new_root_children(before);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(tk::call({"wm", "title", fresh[0]}), "關於");
    EXPECT_EQ(tk::call({"winfo", "width", fresh[0]}), "480");
    EXPECT_EQ(tk::call({"winfo", "height", fresh[0]}), "320");
    EXPECT_EQ(tk::call({"winfo", "children", fresh[0]}), "");
    tk::destroy(fresh[0]);
    // The file is put back, so the next case and later tests find it in place.
    std::filesystem::rename(kept, asset(missing));
  }
}

}  // namespace
