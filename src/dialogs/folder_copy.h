#pragma once
// The folder copy of the cache window without its window: copies a folder tree
// file by file, reporting each file before its copy and collecting the failures.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

// Where a chosen folder is copied: `cache_folder` joined with the last component
// of `source_folder` (platform/path_rules.h: after its last "/" on Linux). A path
// ending in a separator has no last component and is copied into the cache
// folder itself.
std::string cache_destination(std::string_view cache_folder, std::string_view source_folder);

struct copy_callbacks {
  // Told each file's source path before it is copied. A throw counts the file
  // as failed, with the exception's text, and the copy goes on.
  std::function<void(const std::string& src_file)> on_file;
};

struct copy_failure {
  std::string path;  // the source file, or a destination folder that could not be made
  std::string text;  // the failure's text, e.g. "[Errno 21] Is a directory: '...'"
};

struct copy_result {
  std::vector<copy_failure> failed;  // in the order met
};

// Copies the tree of `source_folder` into `dest_path` (made with any missing
// parents): a file at X/Y under the source goes to dest_path/X/Y, content and
// permission bits, through a link to its target, replacing a file already there.
// The walk is top-down in listing order; links to folders are neither followed
// nor copied; a folder that cannot be listed is skipped with all under it.
//
// The copy never walks into itself: a subfolder that is `dest_path`, or
// `keep_out_folder` (the cache folder) when given, is skipped with all under it.
// A destination folder that cannot be made is a failure of its own, and each
// file of that folder then fails with the same text. A file whose destination
// is the file itself fails and is left as it was.
copy_result copy_tree(const std::string& source_folder, const std::string& dest_path,
                      const copy_callbacks& callbacks, const std::string& keep_out_folder = {});

}  // namespace dialogs
