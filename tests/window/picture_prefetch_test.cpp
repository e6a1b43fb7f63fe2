// Pictures made during the start's pause come out as the image helpers make
// them, failures included, each handed out once.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "picture_files.h"
#include "support/temp_dir.h"
#include "window/picture.h"
#include "window/picture_prefetch.h"

namespace {

// Equal size and every pixel byte equal: a picture made ahead must be byte-identical to what the
// helpers make now, not merely close to it.
bool same(const rgba_picture& a, const rgba_picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(picture_prefetch, each_picture_is_the_helpers_own_and_failures_come_back_when_taken) {
  temp_dir d;
  const std::string halves = d.file("halves.png"), icon_source = d.file("big.png");
  picture_files::write_two_halves(halves, 300, 200, "blue", "yellow");
  picture_files::write_two_halves(icon_source, 64, 64, "red", "green");
  const std::string missing = d.file("gone.png"), not_a_picture = d.file("text.png");
  // The text file gets a .png name, so it fails because of its contents and not because of its
  // extension.
  std::FILE* f = std::fopen(not_a_picture.c_str(), "wb");
  std::fputs("no picture in here\n", f);
  std::fclose(f);

  // The start list has halves twice, at 100x100 and 95x95, so the two sizes of one file must be
  // kept apart; a 0x0 size asks for the file's own size, which is why those cases compare against
  // load_picture_unscaled.
  auto prefetch = picture_prefetch::start(
      {{halves, 100, 100}, {icon_source, 0, 0}, {missing, 32, 32}, {not_a_picture, 32, 32}, {halves, 95, 95}});

  struct take_case {
    const char* what;
    std::string path;
    int width, height;
    bool fails;
  };
  // The last two cases were never in the start list or were already taken by the first case, so
  // take is expected to make them on the spot and still equal a direct load.
  const take_case cases[] = {
      {"asked for, resized", halves, 100, 100, false},
      {"asked for at its own size", icon_source, 0, 0, false},
      {"asked for, missing", missing, 32, 32, true},
      {"asked for, not a picture", not_a_picture, 32, 32, true},
      {"same file at another size", halves, 95, 95, false},
      {"not asked for: made when taken", halves, 40, 30, false},
      {"taken a second time: made again", halves, 100, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failing entry must throw from take, and the direct load must throw as well, so the failure
    // surfaces when the picture is taken rather than when the prefetch starts.
    if (c.fails) {
      EXPECT_ANY_THROW(prefetch->take(c.path, c.width, c.height));
      EXPECT_ANY_THROW(load_picture(c.path, c.width, c.height));
      continue;
    }
    const rgba_picture expected =
        c.width == 0 ? load_picture_unscaled(c.path) : load_picture(c.path, c.width, c.height);
    EXPECT_TRUE(same(prefetch->take(c.path, c.width, c.height), expected));
  }
}

TEST(picture_prefetch, without_a_prefetch_the_helpers_are_used_directly) {
  temp_dir d;
  const std::string file = d.file("p.png");
  picture_files::write_two_halves(file, 120, 80, "white", "black");
  // With a null prefetch the result must equal resize_picture_ctk at the same size; the picture
  // served from a real prefetch must then equal that one byte for byte.
  auto sized = prefetched_picture_ctk(nullptr, file, 95, 95);
  EXPECT_EQ(sized->width, 95);
  EXPECT_TRUE(same(sized->picture, resize_picture_ctk(file, 95, 95)->picture));
  auto prefetch = picture_prefetch::start({{file, 95, 95}});
  auto served = prefetched_picture_ctk(prefetch.get(), file, 95, 95);
  EXPECT_EQ(served->width, 95);
  EXPECT_EQ(served->height, 95);
  EXPECT_TRUE(same(served->picture, sized->picture));
}

}  // namespace
