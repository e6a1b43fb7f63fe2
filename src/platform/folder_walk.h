#pragma once
// Top-down walk of a folder tree, shared by the folder search and the folder copy.
//
// A folder is visited before its subfolders; files and subfolders come in the
// order the file system lists them (on NTFS by name, whatever the case).
// Symbolic links (and, on Windows, junctions) to folders are neither entered
// nor reported as files. A folder that cannot be listed is skipped silently
// together with everything under it. Linux reads folders with getdents64 and
// d_type, so that a walk of a large tree costs about what `find` costs.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The open folder while it is visited (its descriptor or handle).
struct folder_handle;

struct walked_folder {
  // The folder's path: the top path itself, or its parent's path joined with
  // its name by the platform's separator (see join_path_into).
  const std::string& path;
  // The path below the top ("" for the top itself), joined the same way.
  std::string_view relative;
  const folder_handle& handle;
  // Every entry that is not a folder, in listing order. Valid during the visit.
  std::span<const std::string_view> files;
  // Folders to enter next, in listing order; the visitor may remove some.
  std::vector<std::string_view>& subfolders;
};

// Calls `visit` for every folder of the tree under `top`; an empty `top` walks
// nothing. `visit` returns false to end the walk at once. Returns false when the
// walk was ended that way, true when it visited every folder.
bool walk_folder_tree(const std::string& top, const std::function<bool(walked_folder&)>& visit);

// `folder` joined with `name` by the platform's separator ("/" on Linux, "\"
// on Windows), none added when `folder` already ends with a separator.
void join_path_into(std::string& out, std::string_view folder, std::string_view name);

// Which file-system object a path names (device and inode, volume and file
// index), so that two spellings of one folder compare equal.
struct file_identity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const file_identity&) const = default;
};

// The identity of what `path` names, following links; nothing when it cannot be read.
std::optional<file_identity> identity_of(const std::string& path);

// The identity of the entry `name` of the folder being visited, not following a link.
std::optional<file_identity> entry_identity(const walked_folder& folder, std::string_view name);

}  // namespace platform
