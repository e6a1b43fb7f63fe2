// The settings window's pure rules: the colour table and its lookup, and the
// extension test that decides which chosen files may become the background.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "window/color_choices.h"
#include "window/image_extensions.h"

namespace {

TEST(ColorChoices, NamesAndCodesArePairedInTableOrder) {
  const std::vector<std::pair<std::string, std::string>> table{
      {"紅色", "#ff0000"},   {"橙色", "#ff7b00"},   {"黃色", "#ffea00"},   {"綠色", "#09ff00"},
      {"藍色", "#001eff"},   {"紫色", "#6f00ff"},   {"深藍色", "#0a038a"}, {"深綠色", "#0a6300"},
      {"暗紅色", "#630000"}, {"水藍色", "#00a2ff"}, {"青色", "#00ffea"},   {"橘黃色", "#ffc800"},
      {"淡粉色", "#ff91fb"}, {"薄荷綠", "#91ffbf"}, {"奶白色", "#fff8cc"}};
  // The counts are asserted first so the loop never indexes past either list; the 16th name, the
  // empty string, has no code.
  ASSERT_EQ(ui::color_list().size(), 16u);
  ASSERT_EQ(ui::html_color_list().size(), 15u);
  EXPECT_EQ(ui::color_list().back(), "");
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].first);
    EXPECT_EQ(ui::color_list()[i], table[i].first);
    EXPECT_EQ(ui::html_color_list()[i], table[i].second);
    // color_code_for must give each name the code at the same position in the table.
    EXPECT_EQ(ui::color_code_for(table[i].first), table[i].second);
  }
}

// The lookup accepts only an exact name: no trimming, no partial match and no Tcl braces, and the
// empty 16th entry gets no code even though it is in color_list.
TEST(ColorChoices, AnyTextThatIsNoNameSelectsNothing) {
  // The empty 16th entry, an empty box, a typed code and near misses.
  for (const std::string text : {"", "#ff0000", "ff0000", "red", "紅", "紅色 ", " 紅色", "紅色紅色",
                                 "{紅色}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ui::color_code_for(text), std::nullopt);
  }
}

// Only the text after the last slash counts; a name made only of leading dots before the last dot,
// or one that begins with its only dot, has no extension, while a trailing dot gives ".".
TEST(ImageExtension, IsTakenFromTheLastComponentsLastDot) {
  struct row {
    std::string path, extension;
  };
  const std::vector<row> rows{
      {"/home/u/Pictures/sky.jpeg", ".jpeg"},
      {"/home/u/notes.txt", ".txt"},
      {"/home/u/a.b.png", ".png"},
      {"/home/u/photo", ""},           // no dot
      {"/home/u/..png", ""},           // only dots before the last dot
      {"/home/u/.JPG", ""},            // a hidden file's name, no extension
      {"/home/u/...", ""},
      {"/home/u/photo.JPG", ".JPG"},   // case kept
      {"/home/u/photo.", "."},
      {"/home/u/.hidden.png", ".png"},
      {"/home/u/my.pics/photo", ""},   // a dot in a folder name does not count
      {"/home/u/my.pics/", ""},
      {"sky.gif", ".gif"},
      {"", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(ui::image_extension(r.path), r.extension);
  }
}

// Comparing as sets ignores order, and the size check then catches any duplicate, which a set
// would hide.
TEST(ImageExtension, RegisteredListIsTheWholeTableOfSixtyFive) {
  const std::vector<std::string> table{
      ".apng", ".blp", ".bmp", ".bufr", ".bw",  ".cur",  ".dcx",  ".dds",  ".dib", ".emf", ".eps", ".flc", ".fli",
      ".ftc",  ".ftu", ".gbr", ".gif",  ".grib", ".h5",  ".hdf",  ".icb",  ".icns", ".ico", ".iim", ".im",  ".j2c",
      ".j2k",  ".jfif", ".jp2", ".jpc", ".jpe",  ".jpeg", ".jpf", ".jpg",  ".jpx",  ".mpeg", ".mpg", ".mpo", ".msp",
      ".palm", ".pbm", ".pcd", ".pcx",  ".pdf",  ".pfm",  ".pgm", ".png",  ".pnm",  ".ppm", ".ps",  ".psd", ".pxr",
      ".ras",  ".rgb", ".rgba", ".sgi", ".tga",  ".tif",  ".tiff", ".vda", ".vst",  ".webp", ".wmf", ".xbm", ".xpm"};
  // The expected table itself is checked, so a dropped or added entry fails here rather than in
  // the comparison below.
  ASSERT_EQ(table.size(), 65u);
  const auto& all = ui::registered_image_extensions();
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), std::set<std::string>(table.begin(), table.end()));
  EXPECT_EQ(all.size(), table.size()) << "no duplicates";
  for (const std::string& e : table) EXPECT_TRUE(ui::is_registered_image_extension(e)) << e;
}

// Matching ignores letter case but nothing else: the leading dot is required, and no spaces or
// extra characters are allowed.
TEST(ImageExtension, RegisteredExtensionsPassInAnyLetterCaseAndNothingElse) {
  for (const char* e : {".JPG", ".Png", ".jPeG", ".WEBP", ".H5", ".TIFF"})
    EXPECT_TRUE(ui::is_registered_image_extension(e)) << '"' << e << '"';
  for (const char* e : {"", ".", ".txt", ".TXT", ".svg", ".SVG", ".heic", "png", "PNG", ".png ", ".jpeg2",
                        ".JPG.", "JPG"})
    EXPECT_FALSE(ui::is_registered_image_extension(e)) << '"' << e << '"';
}

}  // namespace
