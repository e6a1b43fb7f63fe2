/*
 * Wraps the platform's whole-file read and write for std::filesystem paths, turning each path into
 * UTF-8 text first.
 */
#include "base64_assets_data/file_bytes.h"

#include "common/u8path.h"
#include "platform/file_io.h"
#include "platform/os_error.h"

namespace base64_assets_data {

std::string read_file_bytes(const std::filesystem::path& path) {
  // Kept as text so a failed read can be rethrown with its error number and this path quoted after
  // the message.
  const std::string text = utf8_of(path);
  try {
    return platform::read_file_bytes(text);
  } catch (const platform::os_error& e) {
    // "[Errno 21] Is a directory: 'build/data.txt'"
    throw platform::os_error(e.number(), std::string(e.what()) + ": '" + text + "'");
  }
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  platform::write_file_bytes(utf8_of(path), bytes);
}

}  // namespace base64_assets_data
