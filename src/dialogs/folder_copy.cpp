/*
 * Copies a folder tree into a destination by walking it top-down, making each destination folder
 * and copying each file, and collecting failures instead of stopping at the first. Before the
 * walk, the destination folder is made and the identities of the destination and the keep-out
 * folder are taken. Each visited folder then drops the subfolders with those identities, so the
 * copy never walks into its own output.
 */
#include "dialogs/folder_copy.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "platform/file_copy.h"
#include "platform/folder_walk.h"
#include "platform/path_rules.h"

namespace dialogs {

namespace {

using platform::file_identity;
using platform::walked_folder;

// Drops the subfolders that are one of `excluded` (compared as folders, not as
// spellings of paths, so "a/../cache" or a second mount of it is caught too).
void drop_excluded(walked_folder& folder, const std::vector<file_identity>& excluded) {
  // With nothing to exclude, the identity lookup per subfolder is skipped.
  if (excluded.empty()) return;
  std::erase_if(folder.subfolders, [&](std::string_view name) {
    // A subfolder whose identity cannot be read is kept.
    std::optional<file_identity> id = platform::entry_identity(folder, name);
    return id && std::find(excluded.begin(), excluded.end(), *id) != excluded.end();
  });
}

}  // namespace

std::string cache_destination(std::string_view cache_folder, std::string_view source_folder) {
  std::string_view name = platform::last_path_component(source_folder);
  // A source with no last component yields the cache folder itself rather than a joined path.
  if (name.empty()) return std::string(cache_folder);
  std::string dest;
  platform::join_path_into(dest, cache_folder, name);
  return dest;
}

copy_result copy_tree(const std::string& source_folder, const std::string& dest_path,
                      const copy_callbacks& callbacks, const std::string& keep_out_folder) {
  copy_result result;
  // The top folder's failure is recorded once here; the walk reuses its text for the top folder's
  // files instead of trying again.
  std::string dest_failure = platform::make_folders(dest_path);
  if (!dest_failure.empty()) result.failed.push_back({dest_path, dest_failure});

  std::vector<file_identity> excluded;
  // The identities are taken after make_folders, so a freshly made dest_path is caught; a path
  // with no readable identity, such as an empty keep_out_folder, excludes nothing.
  for (const std::string* path : {&dest_path, &keep_out_folder}) {
    if (auto id = platform::identity_of(*path)) excluded.push_back(*id);
  }

  // These buffers are reused for every folder and file, so the joins don't build new strings each
  // time.
  std::string dst_dir;
  std::string src_file;
  std::string dst_file;
  platform::walk_folder_tree(source_folder, [&](walked_folder& folder) {
    drop_excluded(folder, excluded);

    // The top folder's copy is dest_path, made (or reported) before the walk.
    std::string folder_failure;
    if (folder.relative.empty()) {
      dst_dir = dest_path;
      folder_failure = dest_failure;
    } else {
      platform::join_path_into(dst_dir, dest_path, folder.relative);
      folder_failure = platform::make_folders(dst_dir);
      if (!folder_failure.empty()) result.failed.push_back({dst_dir, folder_failure});
    }

    for (std::string_view name : folder.files) {
      platform::join_path_into(src_file, folder.path, name);
      // Each file of a folder that could not be made fails with that folder's text, and on_file is
      // not called for it.
      if (!folder_failure.empty()) {
        result.failed.push_back({src_file, folder_failure});
        continue;
      }
      platform::join_path_into(dst_file, dst_dir, name);
      try {
        // A throw from on_file lands in the catches below, so that file counts as failed and is
        // not copied.
        if (callbacks.on_file) callbacks.on_file(src_file);
        platform::copy_file_with_mode(src_file, dst_file);
      } catch (const std::exception& failure) {
        result.failed.push_back({src_file, failure.what()});
      } catch (...) {
        result.failed.push_back({src_file, "unknown failure"});
      }
    }
    // Always true: the copy never ends the walk early.
    return true;
  });
  return result;
}

}  // namespace dialogs
