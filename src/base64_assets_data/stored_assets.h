#pragma once
// The pictures the program carries inside itself as text, and the two ways
// between that text and the folder "assets" of a root directory (the
// program passes its working directory). Nothing here catches a failure.
#include <filesystem>
#include <string>
#include <string_view>

namespace base64_assets_data {

// The stored text: one asset line per picture, each ended by LF, ordered by
// file name without regard to case. Made from assets/ when the program is
// built (scripts/embed_assets.cmake).
extern const std::string_view stored_text;

inline std::string_view data() { return stored_text; }

// One asset line per file found by walk_asset_files(assets_folder), each
// followed by `line_end`. Empty when the folder is missing or holds no file.
std::string convert_folder(const std::filesystem::path& assets_folder, std::string_view line_end = "\n");

// Creates root/build when missing and writes over root/build/data.txt the
// text of root/assets, with CR LF line ends, in the locale's character set.
void auto_convert(const std::filesystem::path& root);

// Writes the stored pictures into root/assets, creating the folder when
// missing.
void auto_extract(const std::filesystem::path& root);

// Writes one file into root/assets for each asset line of `text`, with the
// console line "<file> 解壓完成!"; a line that is no asset line gets the
// console line "無法解析該資訊格式！" and the next line goes on.
void extract_lines(const std::filesystem::path& root, std::string_view text);

// Prints "data_base64 = <base64 of root/build/data.txt>". A developer's
// tool; nothing in the program calls it.
void get_data_base64(const std::filesystem::path& root);

}  // namespace base64_assets_data
