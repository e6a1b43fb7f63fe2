#include "base64_assets_data/stored_assets.h"

#include <utility>

#include "base64_assets_data/asset_line.h"
#include "base64_assets_data/asset_walk.h"
#include "base64_assets_data/base64.h"
#include "base64_assets_data/file_bytes.h"
#include "common/console.h"
#include "common/u8path.h"
#include "platform/locale_text.h"

namespace base64_assets_data {

namespace fs = std::filesystem;

std::string convert_folder(const fs::path& assets_folder, std::string_view line_end) {
  std::string text;
  const std::vector<fs::path> files = walk_asset_files(assets_folder);
  // Room for every line at once: the text is a third larger than the files.
  std::uintmax_t room = 0;
  for (const fs::path& file : files) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec) room += size / 3 * 4 + file.filename().native().size() + 16 + line_end.size();
  }
  text.reserve(static_cast<std::size_t>(room));
  for (const fs::path& file : files) {
    append_asset_line(text, asset_line_for(utf8_of(file.filename()), read_file_bytes(file)));
    text += line_end;
  }
  return text;
}

void auto_convert(const fs::path& root) {
  // Built with its CR LF line ends in the one buffer that is written: the
  // start waits for this text.
  std::string text = convert_folder(root / "assets", "\r\n");
  fs::create_directory(root / "build");  // an existing folder is used; a file there fails
  write_file_bytes(root / "build" / "data.txt", platform::text_file_bytes_reusing(std::move(text)));
}

void auto_extract(const fs::path& root) { extract_lines(root, data()); }

void extract_lines(const fs::path& root, std::string_view text) {
  fs::path folder = root / "assets";
  fs::create_directory(folder);
  for (std::string_view line : split_lines(text)) {
    std::optional<asset_line> parsed = parse_asset_line(line);
    if (!parsed) {
      console_line("無法解析該資訊格式！");
      continue;
    }
    std::string name = parsed->file_name + "." + parsed->file_extension;
    write_file_bytes(folder / path_from_utf8(name), base64_decode(parsed->encoded_image));
    console_line(name + " 解壓完成!");
  }
}

void get_data_base64(const fs::path& root) {
  console_line("data_base64 = " + base64_encode(read_file_bytes(root / "build" / "data.txt")));
}

}  // namespace base64_assets_data
