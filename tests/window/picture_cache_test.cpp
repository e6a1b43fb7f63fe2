// The wallpaper's decoded-picture cache: an unchanged file is decoded once
// whatever the sizes asked for; a touched, rewritten or deleted file is
// noticed at the next load; a large file is kept reduced but never below a
// size asked for; what comes out matches a direct load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "support/temp_dir.h"
#include "window/picture.h"
#include "window/picture_cache.h"
#include "window/picture_files.h"

namespace {

struct rgb {
  int r, g, b;
};

rgb pixel(const rgba_picture& pic, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * pic.width + x) * 4;
  return {pic.pixels[at], pic.pixels[at + 1], pic.pixels[at + 2]};
}

bool is_red(rgb p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool is_blue(rgb p) { return p.b > 200 && p.r < 50 && p.g < 50; }
bool is_green(rgb p) { return p.g > 100 && p.r < 50 && p.b < 50; }

class picture_cache_test : public ::testing::Test {
 protected:
  temp_dir dir{true};
};

TEST_F(picture_cache_test, an_unchanged_file_is_decoded_once_for_every_size) {
  const std::string path = dir.file("wall.png");
  picture_files::write_two_halves(path, 640, 360, "red", "blue");
  picture_cache cache(1600, 1000);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 750}, {1281, 750}, {300, 900}, {1280, 750}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const rgba_picture pic = cache.load(path, w, h, resample_filter::bicubic);
    ASSERT_EQ(pic.width, w);
    ASSERT_EQ(pic.height, h);
    EXPECT_TRUE(is_red(pixel(pic, 1, h / 2)));
    EXPECT_TRUE(is_blue(pixel(pic, w - 2, h / 2)));
  }
  EXPECT_EQ(cache.decodes(), 1);
}

TEST_F(picture_cache_test, a_changed_or_deleted_file_is_noticed_at_the_next_load) {
  struct change {
    const char* name;  // also the file's name
    void (*apply)(const std::string& path);
    bool readable;
  };
  // `cp new.bmp wall.bmp; touch -r old wall.bmp`: same size (an uncompressed
  // BMP of the same dimensions), same modification time, other pixels.
  auto swapped_with_time_put_back = [](const std::string& p) {
    const auto old_time = std::filesystem::last_write_time(p);
    const std::uintmax_t old_size = std::filesystem::file_size(p);
    const std::string other = p + ".new.bmp";
    picture_files::write_two_halves(other, 640, 360, "#00a000", "blue");
    // The change time ticks coarsely (a few ms); a real swap comes later than
    // that, so this one waits for the tick to pass the file's.
    const std::int64_t changed = platform::file_version_of(p).changed_ns;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform::file_version_of(other).changed_ns <= changed && std::chrono::steady_clock::now() < until)
      std::filesystem::last_write_time(other, std::filesystem::last_write_time(other));
    ASSERT_GT(platform::file_version_of(other).changed_ns, changed) << "the change time does not move";
    std::filesystem::copy_file(other, p, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(p, old_time);
    ASSERT_EQ(std::filesystem::file_size(p), old_size);
    ASSERT_EQ(std::filesystem::last_write_time(p), old_time);
  };
  const std::vector<change> changes{
      {"swapped.bmp", swapped_with_time_put_back, true},
      {"touched.png", [](const std::string& p) {
         std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
       }, true},
      {"rewritten.png", [](const std::string& p) { picture_files::write_two_halves(p, 640, 360, "#00a000", "blue"); },
       true},
      {"deleted.png", [](const std::string& p) { std::filesystem::remove(p); }, false},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    picture_files::write_two_halves(path, 640, 360, "red", "blue");
    picture_cache cache(1600, 1000);
    EXPECT_TRUE(is_red(pixel(cache.load(path, 320, 200, resample_filter::bicubic), 1, 100)));
    c.apply(path);
    if (!c.readable) {
      EXPECT_THROW(cache.load(path, 320, 200, resample_filter::bicubic), std::exception);
      continue;
    }
    const rgba_picture pic = cache.load(path, 320, 200, resample_filter::bicubic);
    EXPECT_EQ(cache.decodes(), 2);
    if (std::string(c.name) != "touched.png") EXPECT_TRUE(is_green(pixel(pic, 1, 100)));
  }
}

TEST_F(picture_cache_test, a_large_file_is_kept_reduced_and_decoded_again_only_for_a_larger_size) {
  struct ask {
    int width, height;
    int decodes_after;
  };
  struct file_case {
    const char* name;
    int width, height;
    std::vector<ask> asks;
  };
  // Kept at most 1000x1000 (or the size asked for, when larger).
  const std::vector<file_case> files{
      // Far larger than that: kept reduced, and decoded again when a size
      // beyond the kept copy is asked for along a reduced side.
      {"large.png", 3000, 1200, {{800, 600, 1}, {1000, 1000, 1}, {1500, 900, 2}, {1200, 1000, 2}, {1200, 1100, 3},
                                 {700, 500, 3}}},
      // Small in area: kept whole, so it serves any size.
      {"strip.png", 3000, 200, {{800, 100, 1}, {2500, 2000, 1}, {3000, 200, 1}}},
      // Decoded at the scale of the size asked for (1/8, 2/8, 1/2 here): a
      // smaller size is served, a larger one decodes again.
      {"large.jpg", 2400, 1600, {{300, 200, 1}, {280, 150, 1}, {600, 400, 2}, {1000, 700, 3}, {1200, 800, 3},
                                 {500, 300, 3}}},
  };
  for (const file_case& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = dir.file(f.name);
    picture_files::write_two_halves(path, f.width, f.height, "red", "blue");
    picture_cache cache(1000, 1000);
    for (const ask& a : f.asks) {
      SCOPED_TRACE(std::to_string(a.width) + "x" + std::to_string(a.height));
      const rgba_picture pic = cache.load(path, a.width, a.height, resample_filter::lanczos);
      ASSERT_EQ(pic.width, a.width);
      ASSERT_EQ(pic.height, a.height);
      EXPECT_TRUE(is_red(pixel(pic, 2, a.height / 2)));
      EXPECT_TRUE(is_blue(pixel(pic, a.width - 3, a.height / 2)));
      EXPECT_EQ(cache.decodes(), a.decodes_after);
    }
  }
}

TEST_F(picture_cache_test, the_cached_picture_matches_a_direct_load) {
  const std::string path = dir.file("noise.jpg");
  picture_files::write_two_halves(path, 900, 600, "#ff8000", "#2040c0");
  picture_cache cache(1600, 1000);
  cache.load(path, 450, 300, resample_filter::bicubic);  // now cached
  const rgba_picture cached = cache.load(path, 300, 200, resample_filter::bicubic);
  const rgba_picture direct = load_picture(path, 300, 200, resample_filter::bicubic);
  ASSERT_EQ(cached.pixels.size(), direct.pixels.size());
  long total = 0;
  for (size_t i = 0; i < cached.pixels.size(); ++i) total += std::abs(cached.pixels[i] - direct.pixels[i]);
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(cached.pixels.size()), 2.0);
  EXPECT_EQ(cache.decodes(), 1);
}

TEST_F(picture_cache_test, cleared_cache_and_a_damaged_file_keep_nothing) {
  const std::string path = dir.file("wall.png");
  picture_files::write_two_halves(path, 64, 64, "red", "blue");
  picture_cache cache(1600, 1000);
  cache.load(path, 32, 32, resample_filter::bicubic);
  cache.clear();
  cache.load(path, 32, 32, resample_filter::bicubic);
  EXPECT_EQ(cache.decodes(), 2);

  const std::string cut = dir.file("cut.jpg");
  picture_files::write_truncated_jpeg(cut);
  EXPECT_THROW(cache.load(cut, 32, 32, resample_filter::bicubic), std::exception);
  EXPECT_THROW(cache.load(cut, 32, 32, resample_filter::bicubic), std::exception);
}

}  // namespace
