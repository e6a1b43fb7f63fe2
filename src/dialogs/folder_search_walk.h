#pragma once
// The folder search without its window: walks a folder tree and collects the
// executables whose stem is one of the names the user gave.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

struct stem_and_extension {
  std::string_view stem;
  std::string_view extension;  // keeps its dot; empty when the name has none
};

// Splits a file name at its last dot. A name with no dot, or with nothing but
// dots before its last dot (".exe", "..exe"), is all stem.
stem_and_extension split_stem_extension(std::string_view name);

// True when `file_name` has the extension ".exe" exactly and its stem equals one
// of `filter_names` exactly (both case-sensitive).
bool is_search_hit(std::string_view file_name, const std::vector<std::string>& filter_names);

// One result: "{display name}>{path}". The display name is the last component
// of `folder_path`, or the file's stem when that is empty (a root such as "/"
// or "D:/"); the path is written by the platform's rule (path_rules.h).
std::string make_search_hit(std::string_view folder_path, std::string_view file_path);

struct search_walk_callbacks {
  // Asked once per folder, before its files; true ends the search.
  std::function<bool()> should_stop;
  // Told each file's path before it is tested; false (showing it failed) skips it.
  std::function<bool(const std::string& path)> on_file;
};

struct search_walk_result {
  bool stopped = false;           // ended by should_stop; no hits then
  std::vector<std::string> hits;  // in the order found
};

// Walks `search_path` top-down (see folder_walk.h); an empty path walks nothing.
search_walk_result walk_for_hits(const std::string& search_path, const std::vector<std::string>& filter_names,
                                 const search_walk_callbacks& callbacks);

}  // namespace dialogs
