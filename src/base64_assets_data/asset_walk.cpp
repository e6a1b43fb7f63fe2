#include "base64_assets_data/asset_walk.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "common/u8path.h"

namespace base64_assets_data {

namespace {

namespace fs = std::filesystem;

std::string folded(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Case-insensitive order; names equal but for case keep a fixed order too.
bool listing_order(const fs::path& a, const fs::path& b) {
  std::string an = utf8_of(a.filename()), bn = utf8_of(b.filename());
  std::string af = folded(an), bf = folded(bn);
  return af != bf ? af < bf : an < bn;
}

void walk(const fs::path& folder, std::vector<fs::path>& files) {
  std::vector<fs::path> own_files, subfolders;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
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
