#include "platform/linux/program_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os_error.h"

namespace platform {

std::string running_program_file() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw os_error_from_errno(errno);
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      // A program file replaced while it runs (a new build) reads as
      // "<path> (deleted)"; the new file at that path is the one to name.
      const std::string deleted = " (deleted)";
      struct stat info;
      if (path.ends_with(deleted)) {
        std::string replaced = path.substr(0, path.size() - deleted.size());
        if (stat(replaced.c_str(), &info) == 0) return replaced;
      }
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
