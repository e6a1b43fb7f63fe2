#pragma once
// Top-down walk of a folder tree, shared by the folder search and the folder copy.
//
// A folder is visited before its subfolders; subfolders follow in the order the
// file system lists them. Symbolic links to folders are neither entered nor
// reported as files. A folder that cannot be listed is skipped silently together
// with everything under it. Built on getdents64 and d_type so that a walk of a
// large tree costs about what `find` costs.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

struct walked_folder {
  // The folder's path: the top path itself, or its parent's path joined with
  // its name by "/" (no second "/" when the parent already ends with one).
  const std::string& path;
  // Open on the folder while the visitor runs (for *at() calls).
  int fd;
  // Every entry that is not a folder, in listing order. Valid during the visit.
  std::span<const std::string_view> files;
  // Folders to enter next, in listing order; the visitor may remove some.
  std::vector<std::string_view>& subfolders;
};

// Calls `visit` for every folder of the tree under `top`; an empty `top` walks
// nothing. `visit` returns false to end the walk at once. Returns false when the
// walk was ended that way, true when it visited every folder.
bool walk_folder_tree(const std::string& top, const std::function<bool(walked_folder&)>& visit);

// `folder` joined with `name` by "/", no second "/" when `folder` already ends with one.
void join_path_into(std::string& out, std::string_view folder, std::string_view name);

}  // namespace dialogs
