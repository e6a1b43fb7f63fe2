// The stored pictures: the text compiled into the program, writing it out
// into assets/, and turning assets/ back into build/data.txt.
#include "base64_assets_data/stored_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base64_assets_data/asset_line.h"
#include "base64_assets_data/asset_walk.h"
#include "base64_assets_data/base64.h"
#include "support/compiled_locale.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace assets = base64_assets_data;
using strings = std::vector<std::string>;

// The 19 pictures in stored order.
const strings stored_names = {
    "add_book.ico",  "add_book.png",    "beach_ball.png",  "clock.ico",         "clock.png",
    "Corvane.ico",   "download.ico",    "download.png",    "download2.png",     "half_life.ico",
    "half_life.png", "IMG_0228.JPG",    "open_book.ico",   "open_book.png",     "refresh.png",
    "search_icon.ico", "search_icon.png", "settings_icon.png", "transparent.png",
};

// The file's whole content as a byte string; the expectations below compare it exactly, \r\n
// endings included.
std::string file_text(const fs::path& p) { return read_bytes(p.string()); }

strings file_names_in(const fs::path& folder) {
  strings names;
  // directory_iterator yields entries in no set order, so the names are sorted before any
  // comparison.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

strings lines_of(const std::string& captured) {
  strings lines;
  // Captured output is split by the same rule as the asset text, so a final line end adds no empty
  // entry.
  for (std::string_view line : assets::split_lines(captured)) lines.emplace_back(line);
  return lines;
}

// The name fields of the lines of a text, "name_ext" as written.
strings keys_of(std::string_view text) {
  strings keys;
  // The key is what comes before " = "; in a line without it find returns npos and the line is
  // kept whole.
  for (std::string_view line : assets::split_lines(text)) keys.emplace_back(line.substr(0, line.find(" = ")));
  return keys;
}

// ---------------------------------------------------------------- the stored text

TEST(StoredText, HoldsTheNineteenPicturesInOrderEachEndedByLf) {
  std::string_view text = assets::data();
  // The compiled text must end with \n and hold no \r and no empty line, so split_lines gives
  // exactly the picture lines.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  EXPECT_EQ(text.find("\n\n"), std::string_view::npos);
  strings names;
  for (std::string_view line : assets::split_lines(text)) {
    auto parsed = assets::parse_asset_line(line);
    ASSERT_TRUE(parsed) << line.substr(0, 40);
    // Re-forming a parsed line must give it back unchanged; parsing alone would ignore text after
    // the closing quote.
    EXPECT_EQ(assets::format_asset_line(*parsed), line) << "nothing may follow the closing quote";
    // The file name is rebuilt with a dot, "IMG_0228" and "JPG" giving "IMG_0228.JPG".
    names.push_back(parsed->file_name + "." + parsed->file_extension);
  }
  EXPECT_EQ(names, stored_names);
}

TEST(StoredText, IsTheBuildTimeEncodingOfTheSourceAssets) {
  // Every top-level file of the source tree's assets/ is in the text, with its bytes.
  const fs::path source_assets = fs::path(CORVANE_SOURCE_DIR) / "assets";
  strings top_files;
  for (const auto& entry : fs::directory_iterator(source_assets))
    if (entry.is_regular_file()) top_files.push_back(entry.path().filename().string());
  std::sort(top_files.begin(), top_files.end());
  // Both lists are sorted by byte value because the stored order puts "Corvane.ico" after
  // "clock.png", which plain sorting does not.
  strings sorted_stored = stored_names;
  std::sort(sorted_stored.begin(), sorted_stored.end());
  EXPECT_EQ(top_files, sorted_stored);
  for (std::string_view line : assets::split_lines(assets::data())) {
    auto parsed = assets::parse_asset_line(line);
    ASSERT_TRUE(parsed);
    std::string name = parsed->file_name + "." + parsed->file_extension;
    // Each line's decoded image must equal the bytes of the same-named source file.
    EXPECT_EQ(assets::base64_decode(parsed->encoded_image), file_text(source_assets / name)) << name;
  }
}

// ---------------------------------------------------------------- first start

TEST(StoredAssets, FirstStartInAnEmptyFolderWritesEmptyDataTextThenTheNineteenFiles) {
  temp_dir dir;
  const fs::path root = dir.path();

  // In an empty root, converting writes an empty build/data.txt and creates no assets folder.
  assets::auto_convert(root);
  ASSERT_TRUE(fs::is_regular_file(root / "build" / "data.txt"));
  EXPECT_EQ(file_text(root / "build" / "data.txt"), "");
  EXPECT_FALSE(fs::exists(root / "assets"));

  testing::internal::CaptureStdout();
  // Extraction writes every stored picture and prints one "<name> 解壓完成!" line per file, in stored
  // order.
  assets::auto_extract(root);
  strings console = lines_of(testing::internal::GetCapturedStdout());

  strings expected_console;
  for (const std::string& name : stored_names) expected_console.push_back(name + " 解壓完成!");
  EXPECT_EQ(console, expected_console);
  // Asserted so that front() and back() below are reached only on a list of nineteen.
  ASSERT_EQ(console.size(), 19u);
  EXPECT_EQ(console.front(), "add_book.ico 解壓完成!");
  EXPECT_EQ(console.back(), "transparent.png 解壓完成!");

  strings sorted_stored = stored_names;
  std::sort(sorted_stored.begin(), sorted_stored.end());
  EXPECT_EQ(file_names_in(root / "assets"), sorted_stored);
  const fs::path source_assets = fs::path(CORVANE_SOURCE_DIR) / "assets";
  for (const std::string& name : stored_names)
    EXPECT_EQ(file_text(root / "assets" / name), file_text(source_assets / name)) << name;
}

TEST(StoredAssets, ConvertingAfterExtractingGivesTheStoredTextWithCrLf) {
  temp_dir dir;
  const fs::path root = dir.path();
  testing::internal::CaptureStdout();
  assets::auto_extract(root);
  // The captured text is discarded; the call only ends the capture.
  testing::internal::GetCapturedStdout();

  assets::auto_convert(root);
  // Walking the extracted folder gives the files in stored order, so the written text equals the
  // compiled one with each \n turned into \r\n.
  EXPECT_EQ(file_text(root / "build" / "data.txt"), assets::with_crlf(assets::data()));
}

TEST(StoredAssets, ExtractionReplacesFilesAndKeepsOthers) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "assets");
  // clock.png is a stored name and gets replaced; mine.txt is not, and extraction must leave it as
  // it is.
  write_bytes((root / "assets" / "clock.png").string(), "old bytes");
  write_bytes((root / "assets" / "mine.txt").string(), "kept");

  testing::internal::CaptureStdout();
  assets::auto_extract(root);
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(file_text(root / "assets" / "clock.png"),
            file_text(fs::path(CORVANE_SOURCE_DIR) / "assets" / "clock.png"));
  EXPECT_EQ(file_text(root / "assets" / "mine.txt"), "kept");
}

// ---------------------------------------------------------------- converting a folder

TEST(StoredAssets, FileNamesWithInnerDotsOrNoExtensionKeepTheirNameField) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "assets");
  write_bytes((root / "assets" / "a.b.png").string(), "foo");
  write_bytes((root / "assets" / "README").string(), "x");

  assets::auto_convert(root);
  // "a.b.png" keeps "a.b" as its name field, and "README" gets an empty extension, giving
  // "README_"; "Zm9v" and "eA==" are the base64 of "foo" and "x".
  EXPECT_EQ(file_text(root / "build" / "data.txt"),
            "a.b_png = \"Zm9v\"\r\n"
            "README_ = \"eA==\"\r\n");
}

TEST(StoredAssets, SubfolderFilesFollowTheTopFolderUnderTheirOwnNames) {
  temp_dir dir;
  const fs::path root = dir.path();
  for (const char* folder : {"assets/b_sub", "assets/A_sub/deeper", "assets/C_sub"}) fs::create_directories(root / folder);
  const char* files[] = {"assets/Zeta.png",      "assets/alpha.png",        "assets/mid.PNG",
                         "assets/b_sub/b1.png",  "assets/A_sub/a2.png",     "assets/A_sub/A1.png",
                         "assets/C_sub/c1.png",  "assets/A_sub/deeper/d1.png"};
  for (const char* f : files) write_bytes((root / f).string(), "");

  // Folders in name order without regard to case, each folder's files before its subfolders.
  const strings expected = {"alpha_png", "mid_PNG", "Zeta_png", "A1_png", "a2_png", "d1_png", "b1_png", "c1_png"};

  // Traced: the top folder's files come first by case-blind name (alpha, mid, Zeta), then A_sub's
  // own files (A1, a2) before its subfolder deeper (d1), then b_sub and C_sub.
  strings walked;
  for (const fs::path& p : assets::walk_asset_files(root / "assets")) walked.push_back(p.filename().string());
  EXPECT_EQ(walked, (strings{"alpha.png", "mid.PNG", "Zeta.png", "A1.png", "a2.png", "d1.png", "b1.png", "c1.png"}));

  assets::auto_convert(root);
  std::string written = file_text(root / "build" / "data.txt");
  // data.txt follows the walk order, each key being the file name with its last dot turned into an
  // underscore.
  EXPECT_EQ(keys_of(written), expected);
  // Subfolders add no empty lines between the files' lines.
  EXPECT_EQ(written.find("\n\n"), std::string::npos);
}

TEST(StoredAssets, NamesAreOrderedAsUpperCaseAsNtfsListsThem) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "assets");
  for (const char* f : {"_x.png", "a_b.png", "Z.png", "ab.png", "b.png", "B2.png"})
    write_bytes((root / "assets" / f).string(), "");
  // "_" sorts after the letters once they are upper case, so "_x" follows
  // "Z" and "ab" precedes "a_b".
  strings walked;
  // In byte values "Z" is 0x5A and "_" 0x5F, and the lower-case letters start at 0x61, so this
  // order holds only when names are compared upper-cased; "b.png" precedes "B2.png" because "."
  // (0x2E) sorts before "2" (0x32).
  for (const fs::path& p : assets::walk_asset_files(root / "assets")) walked.push_back(p.filename().string());
  EXPECT_EQ(walked, (strings{"ab.png", "a_b.png", "b.png", "B2.png", "Z.png", "_x.png"}));
  assets::auto_convert(root);
  EXPECT_EQ(keys_of(file_text(root / "build" / "data.txt")), (strings{"ab_png", "a_b_png", "b_png", "B2_png", "Z_png", "_x_png"}));
}

TEST(StoredAssets, AMissingOrUnlistableAssetsFolderGivesAnEmptyText) {
  temp_dir dir;
  const fs::path root = dir.path();
  // convert_folder gives an empty text both for a missing assets path and for a path that is a
  // plain file, and auto_convert still writes that empty text out.
  EXPECT_EQ(assets::convert_folder(root / "assets"), "");
  write_bytes((root / "assets").string(), "a file, not a folder");
  EXPECT_EQ(assets::convert_folder(root / "assets"), "");
  assets::auto_convert(root);
  EXPECT_EQ(file_text(root / "build" / "data.txt"), "");
}

// A name that is not valid UTF-8 or not ASCII never stops the start: its odd
// bytes are escaped and, in the plain-ASCII "C" locale, the text is UTF-8.
TEST(StoredAssets, DataTextWritesEveryNameInAnyLocale) {
  // A plain-ASCII locale and a UTF-8 locale must give the same bytes.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    scoped_ctype ctype(locale);
    ASSERT_TRUE(ctype.ok());
    temp_dir dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "assets");
    // \xff is not valid UTF-8; the expected text holds it as the four characters backslash, x, f,
    // f, while 書 is written in UTF-8 as it is.
    write_bytes((root / "assets" / "odd\xff.png").string(), "1");
    write_bytes((root / "assets" / "書.png").string(), "foo");
    assets::auto_convert(root);
    // "MQ==" and "Zm9v" are the base64 of "1" and "foo".
    EXPECT_EQ(file_text(root / "build" / "data.txt"),
              "odd\\xff_png = \"MQ==\"\r\n"
              "書_png = \"Zm9v\"\r\n");
  }
}

// In a legacy character set the text is in that set while every name fits
// it, and all of it UTF-8 once one does not.
TEST(StoredAssets, DataTextIsUtf8OnlyWhenTheCharacterSetLacksAName) {
  std::optional<scoped_ctype> big5 = scoped_ctype::compiled("BIG5");
  // compiled gives no value when the locale cannot be built, and the failure message says so.
  ASSERT_TRUE(big5 && big5->ok()) << "localedef could not make a BIG5 locale";
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "assets");
  write_bytes((root / "assets" / "書.png").string(), "foo");
  assets::auto_convert(root);
  // While every name fits the legacy set, the name is written in that set's bytes rather than in
  // UTF-8.
  EXPECT_EQ(file_text(root / "build" / "data.txt"), "\xae\xd1_png = \"Zm9v\"\r\n");

  write_bytes((root / "assets" / "😀.png").string(), "1");
  assets::auto_convert(root);
  // The earlier 書 line switches to UTF-8 as well, not only the new one.
  EXPECT_EQ(file_text(root / "build" / "data.txt"),
            "書_png = \"Zm9v\"\r\n"
            "😀_png = \"MQ==\"\r\n");
}

TEST(StoredAssets, ConvertingOverwritesTheOldDataText) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "build");
  // A 5000-byte old file is replaced by a much shorter text; the exact match shows the old file is
  // truncated, not overwritten from its start.
  write_bytes((root / "build" / "data.txt").string(), std::string(5000, 'x'));
  fs::create_directory(root / "assets");
  write_bytes((root / "assets" / "one.png").string(), "1");
  assets::auto_convert(root);
  EXPECT_EQ(file_text(root / "build" / "data.txt"), "one_png = \"MQ==\"\r\n");
}

TEST(StoredAssets, ConvertedFilesExtractToTheSameNamesAndBytes) {
  temp_dir source, target;
  const fs::path from = source.path(), to = target.path();
  fs::create_directory(from / "assets");
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  const std::pair<std::string, std::string> files[] = {
      {"empty.bin", ""}, {"all_bytes.dat", all_bytes}, {"Mixed_Case9.TXT", "hello\r\nworld\n"}};
  for (const auto& [name, bytes] : files) write_bytes((from / "assets" / name).string(), bytes);

  assets::auto_convert(from);
  testing::internal::CaptureStdout();
  // extract_lines takes the written text, \r\n endings and all, and writes into a second root.
  assets::extract_lines(to, file_text(from / "build" / "data.txt"));
  strings console = lines_of(testing::internal::GetCapturedStdout());

  // The report follows data.txt's order, with names compared upper-cased: "ALL_BYTES.DAT",
  // "EMPTY.BIN", "MIXED_CASE9.TXT".
  EXPECT_EQ(console, (strings{"all_bytes.dat 解壓完成!", "empty.bin 解壓完成!", "Mixed_Case9.TXT 解壓完成!"}));
  for (const auto& [name, bytes] : files) EXPECT_EQ(file_text(to / "assets" / name), bytes) << name;
}

// ---------------------------------------------------------------- extraction of other text

TEST(StoredAssets, ALineThatDoesNotMatchIsReportedAndTheNextGoesOn) {
  temp_dir dir;
  const fs::path root = dir.path();
  testing::internal::CaptureStdout();
  // The hyphenated name and the empty line each get the parse-failure message and extraction
  // continues; text after the last closing quote is accepted, and "Qg==" decodes to "B".
  assets::extract_lines(root, "first_png = \"QQ==\"\n"
                              "bad-name_png = \"QQ==\"\n"
                              "\n"
                              "last_png = \"Qg==\" trailing\n");
  strings console = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(console, (strings{"first.png 解壓完成!", "無法解析該資訊格式！", "無法解析該資訊格式！", "last.png 解壓完成!"}));
  EXPECT_EQ(file_names_in(root / "assets"), (strings{"first.png", "last.png"}));
  EXPECT_EQ(file_text(root / "assets" / "last.png"), "B");
}

TEST(StoredAssets, AWronglyPaddedLineStopsTheExtraction) {
  temp_dir dir;
  const fs::path root = dir.path();
  testing::internal::CaptureStdout();
  // "QQ" lacks its padding, so base64_error leaves extract_lines: the line before it is written,
  // and neither the bad line nor any later one is.
  EXPECT_THROW(assets::extract_lines(root, "ok_png = \"QQ==\"\nbad_png = \"QQ\"\nnever_png = \"QQ==\"\n"),
               assets::base64_error);
  strings console = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(console, strings{"ok.png 解壓完成!"});
  EXPECT_TRUE(fs::exists(root / "assets" / "ok.png"));
  EXPECT_FALSE(fs::exists(root / "assets" / "bad.png"));
  EXPECT_FALSE(fs::exists(root / "assets" / "never.png"));
}

// ---------------------------------------------------------------- failures

TEST(StoredAssets, ConvertingFailsWhenBuildIsAFile) {
  temp_dir dir;
  const fs::path root = dir.path();
  write_bytes((root / "build").string(), "not a folder");
  // build is a plain file, so the build folder cannot be made, and the file must stay unchanged.
  EXPECT_THROW(assets::auto_convert(root), fs::filesystem_error);
  EXPECT_EQ(file_text(root / "build"), "not a folder");
}

TEST(StoredAssets, ConvertingFailsWhenDataTextIsAFolder) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "build" / "data.txt");
  // std::filesystem::filesystem_error derives from std::runtime_error, so this expectation and the
  // later runtime_error ones accept either kind.
  EXPECT_THROW(assets::auto_convert(root), std::runtime_error);
}

TEST(StoredAssets, ConvertingFailsOnAnAssetThatCannotBeRead) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "assets");
  // A symlink to a missing target is listed in the folder, but its bytes cannot be read.
  fs::create_symlink(root / "nowhere.png", root / "assets" / "dangling.png");
  EXPECT_THROW(assets::auto_convert(root), std::runtime_error);
}

TEST(StoredAssets, ExtractingFailsWhenAssetsIsAFileOrAPictureCannotBeWritten) {
  temp_dir as_file;
  write_bytes((fs::path(as_file.path()) / "assets").string(), "a file");
  // With assets a plain file, the folder cannot be created, and extraction fails with
  // filesystem_error.
  EXPECT_THROW(assets::auto_extract(as_file.path()), fs::filesystem_error);

  temp_dir blocked;
  // A folder named clock.png blocks that file; clock.png is fifth in stored order, so exactly the
  // four pictures before it are reported before the throw.
  fs::create_directories(fs::path(blocked.path()) / "assets" / "clock.png");
  testing::internal::CaptureStdout();
  EXPECT_THROW(assets::auto_extract(blocked.path()), std::runtime_error);
  strings console = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(console, (strings{"add_book.ico 解壓完成!", "add_book.png 解壓完成!", "beach_ball.png 解壓完成!",
                              "clock.ico 解壓完成!"}));
}

// ---------------------------------------------------------------- the developer's tool

TEST(StoredAssets, DataBase64PrintsTheDataTextEncoded) {
  temp_dir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "assets");
  write_bytes((root / "assets" / "one.png").string(), "1");
  assets::auto_convert(root);
  testing::internal::CaptureStdout();
  assets::get_data_base64(root);
  std::string printed = testing::internal::GetCapturedStdout();
  // The whole data.txt, \r\n endings included, is base64-encoded and printed after "data_base64 =
  // " with a final \n.
  EXPECT_EQ(printed, "data_base64 = " + assets::base64_encode("one_png = \"MQ==\"\r\n") + "\n");
}

TEST(StoredAssets, DataBase64FailsWithoutADataText) {
  temp_dir dir;
  // Without build/data.txt there is nothing to encode, and the call throws.
  EXPECT_THROW(assets::get_data_base64(dir.path()), std::runtime_error);
}

}  // namespace
