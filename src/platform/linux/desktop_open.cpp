#include "platform/desktop_open.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/desktop_open_hook.h"
#include "platform/linux/spawn_detached.h"
#include "platform/os_error.h"

namespace platform {

namespace {

void run_opener(const std::string& target) {
  std::vector<std::string> argv{"xdg-open", target};
  if (opener_function opener = detail::opener_for_tests())
    opener(argv);
  else
    detail::spawn_detached(argv, /*search_path=*/true);
}

// Returns the path as xdg-open must see it: a relative name that starts with
// "-" would be read as an option, and one like "a:b" as a web address.
std::string existing_path(const std::string& path, bool folder) {
  if (path.find('\0') != std::string::npos) throw os_error_from_errno(EINVAL);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) throw os_error_from_errno(errno);
  if (folder && !S_ISDIR(info.st_mode)) throw os_error_from_errno(ENOTDIR);
  return path.starts_with('/') ? path : "./" + path;
}

}  // namespace

void open_folder(const std::string& path) { run_opener(existing_path(path, /*folder=*/true)); }

void open_file(const std::string& path) { run_opener(existing_path(path, /*folder=*/false)); }

void open_address(const std::string& url) { run_opener(url); }

}  // namespace platform
