// Pictures from files: exact sizes, stretching, RGBA with alpha, the icon's
// largest entry, and files that are not usable pictures.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "tk/photo.h"
#include "window/picture.h"
#include "window/picture_files.h"

namespace {

struct rgba {
  int r, g, b, a;
};

// Pixels are four bytes (r, g, b, a), row after row with no padding; in a 10-wide picture, x 3 and
// y 2 put the red byte at (2*10+3)*4 = 92.
rgba pixel(const rgba_picture& pic, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * pic.width + x) * 4;
  return {pic.pixels[at], pic.pixels[at + 1], pic.pixels[at + 2], pic.pixels[at + 3]};
}

// The loose thresholds allow for resampling blur, so the checks sample away from the edge between
// the two colours.
bool is_red(rgba p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool is_blue(rgba p) { return p.b > 200 && p.r < 50 && p.g < 50; }

// Each test builds a fresh Tk interpreter after the gui fixture's setup, because the photos made
// below are queried by name through tk::call.
class picture : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    tk::create_interp();
  }
};

struct size_case {
  const char* file;
  int width, height;
  resample_filter filter;
};

TEST_F(picture, resize_gives_exactly_the_asked_size_stretched_not_cropped) {
  // The sizes are both smaller and larger than the 200x100 source, down to 3x3 and far from 2:1,
  // so a crop would lose one colour and fail the red and blue checks at the two edges.
  const std::vector<size_case> cases{
      {"wide.png", 50, 200, resample_filter::lanczos},  {"wide.png", 400, 20, resample_filter::bicubic},
      {"wide.jpg", 37, 91, resample_filter::lanczos},   {"wide.jpg", 1280, 750, resample_filter::bicubic},
      {"wide.gif", 3, 3, resample_filter::lanczos},
  };
  for (const char* name : {"wide.png", "wide.jpg", "wide.gif"})
    picture_files::write_two_halves(dir->file(name), 200, 100, "red", "blue");

  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    rgba_picture pic = load_picture(dir->file(c.file), c.width, c.height, c.filter);
    ASSERT_EQ(pic.width, c.width);
    ASSERT_EQ(pic.height, c.height);
    // Four bytes a pixel and no row padding: 37x91 gives 3367 pixels, which is 13468 bytes.
    ASSERT_EQ(pic.pixels.size(), static_cast<size_t>(c.width) * c.height * 4);
    // Both halves survive whatever the new shape: the picture is stretched.
    EXPECT_TRUE(is_red(pixel(pic, 0, c.height / 2)));
    EXPECT_TRUE(is_blue(pixel(pic, c.width - 1, c.height / 2)));

    // The Tk photo route must report the same size through Tk's own image width and image height
    // commands.
    auto photo = resize_picture(dir->file(c.file), c.width, c.height, c.filter);
    EXPECT_EQ(tk::call({"image", "width", photo->name()}), std::to_string(c.width));
    EXPECT_EQ(tk::call({"image", "height", photo->name()}), std::to_string(c.height));
  }
}

TEST_F(picture, jpeg_becomes_opaque_and_png_keeps_its_transparency) {
  picture_files::write_two_halves(dir->file("photo.jpg"), 120, 80, "red", "blue");
  rgba_picture jpeg = load_picture(dir->file("photo.jpg"), 60, 90);
  // Alpha is every fourth byte from index 3; a JPEG carries no alpha, so each of these bytes must
  // be fully opaque.
  for (size_t i = 3; i < jpeg.pixels.size(); i += 4) ASSERT_EQ(jpeg.pixels[i], 255) << "byte " << i;

  picture_files::write_half_transparent_png(dir->file("half.png"), 120, 80);
  rgba_picture png = load_picture(dir->file("half.png"), 60, 40);
  // At 60 pixels wide the halves meet at x 30, so x 2 and x 57 sit well clear of the edge where
  // resampling blends the two.
  EXPECT_EQ(pixel(png, 2, 20).a, 0);
  EXPECT_EQ(pixel(png, 57, 20).a, 255);
  EXPECT_TRUE(is_red(pixel(png, 57, 20)));

  // The alpha reaches the Tk photo too.
  auto photo = resize_picture(dir->file("half.png"), 60, 40);
  // Tk's transparency get answers "1" for a transparent pixel, so the alpha must carry through
  // into the photo.
  EXPECT_EQ(tk::call({photo->name(), "transparency", "get", "2", "20"}), "1");
  EXPECT_EQ(tk::call({photo->name(), "transparency", "get", "57", "20"}), "0");
}

TEST_F(picture, icon_file_gives_its_largest_entry) {
  picture_files::write_two_size_icon(dir->file("two.ico"));
  // load_picture_unscaled keeps the chosen entry's own size, so 48x48 and blue show that the
  // larger entry was picked and not the 16x16 one scaled up.
  rgba_picture pic = load_picture_unscaled(dir->file("two.ico"));
  EXPECT_EQ(pic.width, 48);
  EXPECT_EQ(pic.height, 48);
  EXPECT_TRUE(is_blue(pixel(pic, 24, 24)));
}

TEST_F(picture, names_are_files_never_instructions_to_the_image_library) {
  // The library would make a picture out of "xc:red" or "gradient:red-blue"
  // (and fetch "https:..." names); for us they name files that do not exist.
  for (const char* name : {"xc:red", "gradient:red-blue", "pattern:checkerboard"}) {
    SCOPED_TRACE(name);
    // Each of these names must fail like a missing file, through both loaders, instead of being
    // turned into a generated picture.
    EXPECT_THROW(load_picture(name, 20, 20), std::exception);
    EXPECT_THROW(resize_picture_ctk(name, 20, 20), std::exception);
  }
  // A file whose name holds such a prefix is read as that file.
  picture_files::write_two_halves(dir->file("jpg:cover.png"), 40, 20, "red", "blue");
  // A red pixel at x 1 shows that the PNG stored under this name was read as an ordinary file.
  rgba_picture pic = load_picture("jpg:cover.png", 40, 20);
  EXPECT_TRUE(is_red(pixel(pic, 1, 10)));
}

TEST_F(picture, sized_image_for_buttons_is_scaled_to_its_display_size) {
  picture_files::write_two_halves(dir->file("b.png"), 256, 128, "red", "blue");
  // 256x128 goes to 100x95, which drops its 2:1 shape; both the reported size and the picture held
  // inside must be exactly that.
  auto img = resize_picture_ctk(dir->file("b.png"), 100, 95);
  EXPECT_EQ(img->width, 100);
  EXPECT_EQ(img->height, 95);
  EXPECT_EQ(img->picture.width, 100);
  EXPECT_EQ(img->picture.height, 95);
  auto photo = photo_at_display_size(*img);
  EXPECT_EQ(photo->width(), 100);
  EXPECT_EQ(photo->height(), 95);
  // Tk's photo get answers "r g b"; x 2 and x 97 lie in the red and blue halves of the 100-wide
  // photo.
  EXPECT_EQ(tk::call({photo->name(), "get", "2", "50"}), "255 0 0");
  EXPECT_EQ(tk::call({photo->name(), "get", "97", "50"}), "0 0 255");
  EXPECT_THROW(resize_picture_ctk(dir->file("none.png"), 100, 100), std::exception);
}

// ru_maxrss is the process's peak resident size and never falls, so its rise across the loop
// bounds the most memory that any of the failing loads took.
long max_resident_kib() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

TEST_F(picture, files_that_are_no_usable_picture_fail_without_crashing) {
  write_bytes(dir->file("empty.png"), "");
  write_bytes(dir->file("text.png"), "just some words\n");
  write_bytes(dir->file("text.txt"), "just some words\n");
  picture_files::write_truncated_png(dir->file("cut.png"));
  picture_files::write_truncated_jpeg(dir->file("cut.jpg"));
  std::filesystem::create_directory(dir->file("folder.png"));
  // A side of 20000 means 20000*20001 bytes of raw rows, about 400 MB, even though the file itself
  // stays small.
  picture_files::write_huge_black_png(dir->file("huge.png"), 20000);
  // The same generator makes a readable picture at a sane size.
  picture_files::write_huge_black_png(dir->file("small.png"), 300);
  // The small file must load, which shows the huge one fails because of its size and not because
  // the generator writes a broken file.
  ASSERT_EQ(load_picture_unscaled(dir->file("small.png")).width, 300);

  // Peak memory is sampled before the loop; the final check allows less than 200*1024 KiB of
  // growth.
  const long before = max_resident_kib();
  for (const char* name : {"missing.png", "empty.png", "text.png", "text.txt", "cut.png", "cut.jpg",
                           "folder.png", "huge.png"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(load_picture(dir->file(name), 1280, 750, resample_filter::bicubic), std::exception);
    EXPECT_THROW(resize_picture(dir->file(name), 100, 100), std::exception);
    EXPECT_THROW(resize_picture_ctk(dir->file(name), 100, 100), std::exception);
  }
  // 20000 x 20000 pixels would need gigabytes; the limits stop it at the header.
  EXPECT_LT(max_resident_kib() - before, 200 * 1024);
}

TEST_F(picture, every_stored_form_gives_the_same_rgb_colours) {
  struct form_case {
    const char* form;
    const char* file;
    const char* left;
    const char* right;
    rgba want_left, want_right;
  };
  // #ff8000 written as 16-bit keeps 0x80 in its middle channel, which is 128 in eight bits; every
  // check allows a difference of up to 6.
  const std::vector<form_case> cases{
      {"cmyk", "cmyk.jpg", "red", "blue", {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"palette", "palette.png", "red", "blue", {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"rgb16", "deep.png", "#ff8000", "#0080ff", {255, 128, 0, 255}, {0, 128, 255, 255}},
      {"grey", "grey.png", "#404040", "#c0c0c0", {64, 64, 64, 255}, {192, 192, 192, 255}},
      {"grey16", "grey16.png", "#404040", "#c0c0c0", {64, 64, 64, 255}, {192, 192, 192, 255}},
      {"greyjpeg", "grey.jpg", "#404040", "#c0c0c0", {64, 64, 64, 255}, {192, 192, 192, 255}},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.form);
    picture_files::write_two_halves_as(dir->file(c.file), c.form, 160, 80, c.left, c.right);
    // Each stored form is checked twice, once loaded at 80x40 and once unscaled at 160x80, and
    // both must give the same colours and full alpha.
    for (const rgba_picture& pic : {load_picture(dir->file(c.file), 80, 40), load_picture_unscaled(dir->file(c.file))}) {
      // One eighth and seven eighths of the width land well inside each half, whichever of the two
      // widths is loaded.
      for (const auto& [x, want] : {std::pair{pic.width / 8, c.want_left}, std::pair{pic.width * 7 / 8, c.want_right}}) {
        const rgba got = pixel(pic, x, pic.height / 2);
        EXPECT_NEAR(got.r, want.r, 6) << "x " << x;
        EXPECT_NEAR(got.g, want.g, 6) << "x " << x;
        EXPECT_NEAR(got.b, want.b, 6) << "x " << x;
        EXPECT_EQ(got.a, 255) << "x " << x;
      }
    }
  }
}

TEST_F(picture, sizes_below_one_pixel_are_refused) {
  picture_files::write_two_halves(dir->file("p.png"), 10, 10, "red", "blue");
  // Zero or negative sizes must throw invalid_argument specifically, not just the general
  // exception that a bad file gives.
  EXPECT_THROW(load_picture(dir->file("p.png"), 0, 10), std::invalid_argument);
  EXPECT_THROW(resize_picture_ctk(dir->file("p.png"), 10, -1), std::invalid_argument);
}

}  // namespace
