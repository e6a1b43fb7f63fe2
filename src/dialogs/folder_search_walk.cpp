/*
 * Finds executables by name during a top-down walk and formats each hit as "display>path".
 * split_stem_extension and is_search_hit decide a hit from the bare file name, and hit_from_parts
 * builds the result string. make_search_hit serves callers that have only full paths and derives
 * the name with file_name_in. walk_for_hits joins each file's path into one reused buffer,
 * consults both callbacks, and discards all hits when stopped.
 */
#include "dialogs/folder_search_walk.h"

#include <algorithm>

#include "platform/folder_walk.h"
#include "platform/path_rules.h"

namespace dialogs {

namespace {

constexpr std::string_view exe_extension = ".exe";

// The file's own name within `file_path`: the rest after `folder_path` when the
// path starts with it (so a root folder gives the whole name), else the last component.
std::string_view file_name_in(std::string_view folder_path, std::string_view file_path) {
  // The size check keeps rest non-empty for rest.front(). For folder "/x" and file "/x/a.exe",
  // rest is "/a.exe" and "a.exe" is returned. For "/x" and "/xy/a.exe", rest is "y/a.exe" and the
  // last component is returned instead.
  if (!folder_path.empty() && file_path.starts_with(folder_path) && file_path.size() > folder_path.size()) {
    std::string_view rest = file_path.substr(folder_path.size());
    if (platform::is_path_separator(folder_path.back())) return rest;
    if (platform::is_path_separator(rest.front())) return rest.substr(1);
  }
  return platform::last_path_component(file_path);
}

std::string hit_from_parts(std::string_view folder_path, std::string_view file_name, std::string_view file_path) {
  std::string_view display = platform::last_path_component(folder_path);
  // A root folder has no last component, so "/" with "game.exe" gives the display name "game".
  if (display.empty()) display = split_stem_extension(file_name).stem;
  std::string hit;
  hit.reserve(display.size() + 1 + file_path.size());
  hit.append(display);
  hit.push_back('>');
  hit.append(platform::written_found_path(file_path));
  return hit;
}

}  // namespace

stem_and_extension split_stem_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  std::string_view before = name.substr(0, dot);
  // For "..exe", before is "." and holds only dots, so the whole name is the stem. For "a.b.exe",
  // the stem is "a.b" and the extension is ".exe".
  if (before.find_first_not_of('.') == std::string_view::npos) return {name, {}};
  return {before, name.substr(dot)};
}

bool is_search_hit(std::string_view file_name, const std::vector<std::string>& filter_names) {
  // Cheap refusal first: most files of a tree are no executables.
  if (!file_name.ends_with(exe_extension)) return false;
  stem_and_extension parts = split_stem_extension(file_name);
  // Needed after the suffix test: ".exe" ends with ".exe", but it splits into stem only with an
  // empty extension.
  if (parts.extension != exe_extension) return false;
  return std::find(filter_names.begin(), filter_names.end(), parts.stem) != filter_names.end();
}

std::string make_search_hit(std::string_view folder_path, std::string_view file_path) {
  return hit_from_parts(folder_path, file_name_in(folder_path, file_path), file_path);
}

search_walk_result walk_for_hits(const std::string& search_path, const std::vector<std::string>& filter_names,
                                 const search_walk_callbacks& callbacks) {
  search_walk_result result;
  std::string file_path;
  bool finished = platform::walk_folder_tree(search_path, [&](platform::walked_folder& folder) {
    // Checked once per folder, before its files, so a stop takes effect only between folders.
    if (callbacks.should_stop && callbacks.should_stop()) return false;
    for (std::string_view name : folder.files) {
      platform::join_path_into(file_path, folder.path, name);
      // A false from on_file skips only this file's test; the walk goes on.
      if (callbacks.on_file && !callbacks.on_file(file_path)) continue;
      if (is_search_hit(name, filter_names)) result.hits.push_back(hit_from_parts(folder.path, name, file_path));
    }
    return true;
  });
  // The walk returns false only when the visitor did, which happens only through should_stop, so a
  // stopped result never carries partial hits.
  if (!finished) {
    result.stopped = true;
    result.hits.clear();
  }
  return result;
}

}  // namespace dialogs
