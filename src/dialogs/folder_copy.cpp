#include "dialogs/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "dialogs/file_copy.h"
#include "dialogs/folder_walk.h"
#include "platform/path_rules.h"

namespace dialogs {

namespace {

using file_id = std::pair<dev_t, ino_t>;

std::optional<file_id> id_of(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_id{st.st_dev, st.st_ino};
}

// Drops the subfolders that are one of `excluded` (compared as folders, not as
// spellings of paths, so "a/../cache" or a second mount of it is caught too).
void drop_excluded(walked_folder& folder, const std::vector<file_id>& excluded) {
  if (excluded.empty()) return;
  std::erase_if(folder.subfolders, [&](std::string_view name) {
    std::string name_text(name);
    struct stat st;
    if (::fstatat(folder.fd, name_text.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return std::find(excluded.begin(), excluded.end(), file_id{st.st_dev, st.st_ino}) != excluded.end();
  });
}

}  // namespace

std::string cache_destination(std::string_view cache_folder, std::string_view source_folder) {
  std::string_view name = platform::last_path_component(source_folder);
  if (name.empty()) return std::string(cache_folder);
  std::string dest;
  join_path_into(dest, cache_folder, name);
  return dest;
}

copy_result copy_tree(const std::string& source_folder, const std::string& dest_path,
                      const copy_callbacks& callbacks, const std::string& keep_out_folder) {
  copy_result result;
  std::string dest_failure;
  if (int number = make_folders(dest_path); number != 0) {
    dest_failure = errno_text(number, dest_path);
    result.failed.push_back({dest_path, dest_failure});
  }

  std::vector<file_id> excluded;
  for (const std::string* path : {&dest_path, &keep_out_folder}) {
    if (auto id = id_of(*path)) excluded.push_back(*id);
  }

  std::size_t prefix = source_folder.size() + (source_folder.ends_with('/') ? 0 : 1);
  std::string dst_dir;
  std::string src_file;
  std::string dst_file;
  walk_folder_tree(source_folder, [&](walked_folder& folder) {
    drop_excluded(folder, excluded);

    // The top folder's copy is dest_path, made (or reported) before the walk.
    std::string folder_failure;
    if (folder.path.size() <= source_folder.size()) {
      dst_dir = dest_path;
      folder_failure = dest_failure;
    } else {
      join_path_into(dst_dir, dest_path, std::string_view(folder.path).substr(prefix));
      if (int number = make_folders(dst_dir); number != 0) {
        folder_failure = errno_text(number, dst_dir);
        result.failed.push_back({dst_dir, folder_failure});
      }
    }

    for (std::string_view name : folder.files) {
      join_path_into(src_file, folder.path, name);
      if (!folder_failure.empty()) {
        result.failed.push_back({src_file, folder_failure});
        continue;
      }
      join_path_into(dst_file, dst_dir, name);
      try {
        if (callbacks.on_file) callbacks.on_file(src_file);
        copy_file_with_mode(src_file, dst_file);
      } catch (const std::exception& failure) {
        result.failed.push_back({src_file, failure.what()});
      } catch (...) {
        result.failed.push_back({src_file, "unknown failure"});
      }
    }
    return true;
  });
  return result;
}

}  // namespace dialogs
