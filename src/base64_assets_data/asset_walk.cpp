/*
 * Lists the files under a folder by recursion into one shared vector. Each call sorts its own
 * files and its subfolders apart, appends the files, then walks the subfolders in order.
 */
#include "base64_assets_data/asset_walk.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "common/u8path.h"
#include "platform/path_rules.h"

namespace base64_assets_data {

namespace {

namespace fs = std::filesystem;

// The listing order of the file system the stored text was made on.
bool listing_order(const fs::path& a, const fs::path& b) {
  return platform::listing_order_less(utf8_of(a.filename()), utf8_of(b.filename()));
}

void walk(const fs::path& folder, std::vector<fs::path>& files) {
  std::vector<fs::path> own_files, subfolders;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  // A failure while stepping returns at once, so none of this folder's entries are appended.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    // is_directory follows links, so a link to a folder takes the second branch and is neither
    // kept as a file nor entered. An entry whose type cannot be read counts as a file.
    if (!entry.is_directory(type_ec))
      own_files.push_back(entry.path());
    else if (!entry.is_symlink(type_ec))
      subfolders.push_back(entry.path());
  }
  std::sort(own_files.begin(), own_files.end(), listing_order);
  std::sort(subfolders.begin(), subfolders.end(), listing_order);
  files.insert(files.end(), own_files.begin(), own_files.end());
  for (const fs::path& sub : subfolders) walk(sub, files);
}

}  // namespace

std::vector<std::filesystem::path> walk_asset_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  walk(folder, files);
  return files;
}

}  // namespace base64_assets_data
