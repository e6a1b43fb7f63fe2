#pragma once
// The files under a folder in the order the stored text is built from.
#include <filesystem>
#include <vector>

namespace base64_assets_data {

// Walks `folder` from the top down: first the folder's own files, then each
// subfolder in turn, depth first. Within a folder, names come in the order
// the reference platform lists them: by name without regard to case. A
// folder that is missing or cannot be listed yields nothing and is no
// failure; links to folders are listed but not entered.
std::vector<std::filesystem::path> walk_asset_files(const std::filesystem::path& folder);

}  // namespace base64_assets_data
