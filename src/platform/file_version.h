#pragma once
// What tells one content of a file from another without reading it. Size and
// modification time alone miss a file copied over with its old time put back
// (`touch -r`); the change time and the file's identity are what no user
// call sets back.
#include <cstdint>
#include <string>

namespace platform {

struct file_version {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;   // status change time (Windows: the NTFS change time)
  std::uint64_t device = 0;      // device (Windows: volume serial number)
  std::uint64_t file_id = 0;     // inode (Windows: file index)
  bool operator==(const file_version&) const = default;
};

// Follows links. Throws os_error for a missing or unreachable file.
file_version file_version_of(const std::string& path);

}  // namespace platform
