// The picture button: picture above a black text, fill and corner colours
// changeable after creation, hover look, click and invoke.
#include "window/image_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "tk/widgets.h"
#include "window/picture.h"
#include "window/picture_files.h"

namespace {

// bbox returns x1 y1 x2 y2 for all items with the tag, so [1] is the top edge and [3] is the
// bottom edge.
std::vector<int> bbox(const std::string& canvas, const std::string& tag) {
  std::vector<int> out;
  for (const auto& v : tk::split_list(tk::call({canvas, "bbox", tag}))) out.push_back(std::stoi(v));
  return out;
}

// The face's colours as drawn. The pointer is the display's, shared with
// whatever else runs there, so `calm` first tells the button it left.
std::vector<std::string> face_fills(const std::string& canvas, bool calm = true) {
  if (calm) tk::call({"event", "generate", canvas, "<Leave>"});
  std::vector<std::string> out;
  // Each item tagged face is read, so every part of the face must carry the same colour.
  for (const auto& id : tk::split_list(tk::call({canvas, "find", "withtag", "face"})))
    out.push_back(tk::call({canvas, "itemcget", id, "-fill"}));
  return out;
}

// Each test gets a 64 x 64 two-colour picture file and a holder frame with background #336699.
// Because every button is created inside that frame, its corner colour has a known starting value.
class image_button_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    tk::create_interp();
    picture_files::write_two_halves(dir->file("p.png"), 64, 64, "red", "blue");
    parent = tk::child_path(".", "holder");
    tk::call({"frame", parent, "-background", "#336699"});
    tk::call({"pack", parent});
  }

  std::unique_ptr<image_button> make(const std::string& text, const std::string& fill = "#ffffff") {
    auto button = std::make_unique<image_button>(
        parent, text, resize_picture_ctk(dir->file("p.png"), 100, 95), fill, [this] { ++clicks; });
    tk::call({"pack", button->path(), "-padx", "20", "-pady", "20"});
    // Pointer events reach only a window on screen.
    EXPECT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", button->path()}) == "1"; }));
    return button;
  }

  std::string parent;
  int clicks = 0;
};

// The expected values fit two rules. Ordinary channels are multiplied by 0.85 and truncated: 255
// gives 216 (d8) and 0x85 gives 0x71. Dark channels move 20% toward white: 10 + (255 − 10) × 0.2 =
// 59 (3b) and 0 gives 51 (33).
TEST(hover_shade, darkens_ordinary_colours_and_lightens_very_dark_ones) {
  struct shade_case {
    int r, g, b;
    const char* expected;
  };
  const std::vector<shade_case> cases{
      {255, 255, 255, "#d8d8d8"}, {0x85, 0xe2, 0xff, "#71c0d8"}, {200, 0, 0, "#aa0000"},
      {0, 0, 0, "#333333"},       {10, 20, 30, "#3b434b"},
  };
  for (const auto& c : cases) EXPECT_EQ(hover_shade(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
}

TEST_F(image_button_test, shows_picture_above_black_text_on_its_fill) {
  auto button = make("緩存電子書檔案", "#ffb60a");
  const std::string c = button->path();
  EXPECT_EQ(tk::call({"winfo", "class", c}), "Canvas");
  EXPECT_EQ(tk::call({"winfo", "parent", c}), parent);
  EXPECT_EQ(button->text(), "緩存電子書檔案");
  EXPECT_EQ(tk::call({c, "itemcget", "label", "-text"}), "緩存電子書檔案");
  EXPECT_EQ(tk::call({c, "itemcget", "label", "-fill"}), "black");

  const std::string photo = tk::call({c, "itemcget", "picture", "-image"});
  EXPECT_EQ(tk::call({"image", "width", photo}), "100");
  EXPECT_EQ(tk::call({"image", "height", photo}), "95");
  auto picture = bbox(c, "picture");
  auto label = bbox(c, "label");
  // The picture's bottom edge must not go below the label's top edge.
  EXPECT_LE(picture[3], label[1]) << "the picture stands above the text";
  // Both centred on the face, which holds them.
  auto face = bbox(c, "face");
  EXPECT_NEAR((picture[0] + picture[2]) / 2, (face[0] + face[2]) / 2, 2);
  EXPECT_NEAR((label[0] + label[2]) / 2, (face[0] + face[2]) / 2, 2);
  // The face bounds must hold both items, from the picture's top to the text's bottom.
  EXPECT_LE(face[1], picture[1]);
  EXPECT_GE(face[3], label[3]);

  for (const auto& fill : face_fills(c)) EXPECT_EQ(fill, "#ffb60a");
  EXPECT_EQ(button->fill_color(), "#ffb60a");
  // The corners start in the colour of what stands behind the button.
  EXPECT_EQ(button->corner_color(), "#336699");
  // The canvas background is what shows as the corner colour.
  EXPECT_EQ(tk::call({c, "cget", "-background"}), "#336699");
}

TEST_F(image_button_test, fill_and_corner_colours_change_after_creation) {
  auto button = make("排程");
  button->set_fill_color("#00ff00");
  button->set_corner_color("#123456");
  for (const auto& fill : face_fills(button->path())) EXPECT_EQ(fill, "#00ff00");
  EXPECT_EQ(tk::call({button->path(), "cget", "-background"}), "#123456");
  EXPECT_EQ(button->fill_color(), "#00ff00");
  EXPECT_EQ(button->corner_color(), "#123456");

  // A colour the toolkit does not know fails and changes nothing.
  EXPECT_THROW(button->set_fill_color("#12345"), tk::error);
  EXPECT_THROW(button->set_corner_color("no such colour"), tk::error);
  for (const auto& fill : face_fills(button->path())) EXPECT_EQ(fill, "#00ff00");
  EXPECT_EQ(button->fill_color(), "#00ff00");
  EXPECT_EQ(button->corner_color(), "#123456");
  EXPECT_THROW(image_button(parent, "x", resize_picture_ctk(dir->file("p.png"), 10, 10), "nocolour", nullptr),
               tk::error);
}

TEST_F(image_button_test, hover_darkens_the_face_and_leaving_restores_it) {
  auto button = make("OpenBook", "#ffffff");
  const std::string c = button->path();
  tk::call({"event", "generate", c, "<Enter>"});
  // The getter still reports the chosen fill while the face shows its hover shade. calm is false
  // here, so reading the fills does not send a Leave first.
  for (const auto& fill : face_fills(c, false)) EXPECT_EQ(fill, "#d8d8d8");
  EXPECT_EQ(button->fill_color(), "#ffffff");
  // A new fill while hovered shows its own hover shade.
  button->set_fill_color("#c80000");
  // #c80000 is 200,0,0, and its hover shade from the table is #aa0000.
  for (const auto& fill : face_fills(c, false)) EXPECT_EQ(fill, "#aa0000");
  tk::call({"event", "generate", c, "<Leave>"});
  for (const auto& fill : face_fills(c, false)) EXPECT_EQ(fill, "#c80000");
}

// A click counts only when the button is pressed on the canvas and released within x 0..w-1 and y
// 0..h-1. Release points of -1, w and h each fall just outside.
TEST_F(image_button_test, click_inside_runs_the_command_and_a_drag_off_does_not) {
  auto button = make("快速搜索");
  const std::string c = button->path();
  const int w = std::stoi(tk::call({"winfo", "width", c}));
  const int h = std::stoi(tk::call({"winfo", "height", c}));
  auto press = [&](int x, int y) {
    tk::call({"event", "generate", c, "<ButtonPress-1>", "-x", std::to_string(x), "-y", std::to_string(y)});
  };
  auto release = [&](int x, int y) {
    tk::call({"event", "generate", c, "<ButtonRelease-1>", "-x", std::to_string(x), "-y", std::to_string(y)});
  };

  press(20, 20);
  release(20, 20);
  EXPECT_EQ(clicks, 1);
  press(5, 5);
  release(w - 1, h - 1);
  EXPECT_EQ(clicks, 2);

  // Dragged off before the release, on every side: no click.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 10}, {w, 10}, {10, -1}, {10, h}, {w + 300, h + 200}}) {
    press(20, 20);
    release(x, y);
  }
  EXPECT_EQ(clicks, 2);

  // A release without a press on the button is no click either.
  release(20, 20);
  EXPECT_EQ(clicks, 2);

  // invoke runs the command directly, with no pointer events.
  button->invoke();
  EXPECT_EQ(clicks, 3);
}

TEST_F(image_button_test, picture_goes_with_the_widget) {
  auto count_photos = [] { return tk::split_list(tk::call({"image", "names"})).size(); };
  const size_t before = count_photos();
  auto button = make("打開瀏覽器");
  EXPECT_EQ(count_photos(), before + 1);
  const std::string c = button->path();
  // Dropping the C++ object leaves the canvas and its photo in place. Only destroying the canvas
  // deletes the image.
  button.reset();  // the widget still shows its picture
  EXPECT_EQ(count_photos(), before + 1);
  tk::destroy(c);
  EXPECT_EQ(count_photos(), before);
}

}  // namespace
