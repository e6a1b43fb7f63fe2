/*
 * Gives each test its own new folder under the temporary folder, plus small file helpers that take
 * UTF-8 paths. The constructor builds a name from name_part, the process id and a counter, tries
 * up to 100 names, and throws if none can be created. The destructor clears attributes, then
 * removes the tree, ignoring errors. write_file replaces a file's contents; read_file returns a
 * marker text for a file it cannot open, so a log that has not been written yet reads as text with
 * no records.
 */
#pragma once
// A fresh folder under Windows' temporary folder for one test, removed with
// its contents at the end. Paths are UTF-8 with backslashes, as the program
// makes them.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/u8path.h"
#include "platform/windows/wide_text.h"

namespace windows_test {

class scratch {
 public:
  explicit scratch(const std::string& name_part = "scratch") {
    wchar_t temp[MAX_PATH + 2];
    if (GetTempPathW(MAX_PATH + 2, temp) == 0) throw std::runtime_error("no temporary folder");
    // The counter is shared by every scratch in the process and the process id separates
    // concurrent test runs, so names differ across both.
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring candidate = std::wstring(temp) + L"corvane-" + platform::windows::to_wide(name_part) + L"-" +
                               std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(count++);
      // CreateDirectoryW fails on an existing folder, such as one left over from an earlier run
      // with the same pid, and the loop then tries the next number.
      if (CreateDirectoryW(candidate.c_str(), nullptr)) {
        path_ = platform::windows::to_utf8(candidate);
        return;
      }
    }
    throw std::runtime_error("cannot make a scratch folder");
  }
  ~scratch() {
    // Read-only files would stop the removal.
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing; a failed step ends the loop.
    for (auto it = std::filesystem::recursive_directory_iterator(path_from_utf8(path_), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path_from_utf8(path_), ec);
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  const std::string& path() const { return path_; }
  // No normalisation is done: folder / "runs.log" gives path_ + "\runs.log".
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out until the file is
  // closed.
  HANDLE file = CreateFileW(platform::windows::to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

inline std::string read_file(const std::string& path) {
  HANDLE file = CreateFileW(platform::windows::to_wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file becomes marker text instead of an exception.
  if (file == INVALID_HANDLE_VALUE) return "<missing " + path + ">";
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(file);
  return out;
}

inline void make_folder(const std::string& path) {
  std::filesystem::create_directories(path_from_utf8(path));
}

inline DWORD attributes_of(const std::string& path) {
  return GetFileAttributesW(platform::windows::to_wide(path).c_str());
}

}  // namespace windows_test
