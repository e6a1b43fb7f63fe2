#include "base64_assets_data/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/os_error.h"

namespace base64_assets_data {

namespace {

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// "[Errno 21] Is a directory: 'build/data.txt'"
[[noreturn]] void fail(int number, const std::filesystem::path& path) {
  platform::os_error base = platform::os_error_from_errno(number);
  throw platform::os_error(number, std::string(base.what()) + ": '" + path.string() + "'");
}

}  // namespace

std::string read_file_bytes(const std::filesystem::path& path) {
  file_handle f(std::fopen(path.c_str(), "rb"));
  if (!f) fail(errno, path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    bytes.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) fail(errno, path);
  return bytes;
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  file_handle f(std::fopen(path.c_str(), "wb"));
  if (!f) fail(errno, path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) fail(errno, path);
  std::FILE* raw = f.release();
  if (std::fclose(raw) != 0) fail(errno, path);
}

}  // namespace base64_assets_data
