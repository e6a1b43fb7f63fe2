#include "platform/instance_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/windows/wide_text.h"

namespace platform {

namespace {

std::wstring temp_directory() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) windows::throw_last_error();
  return std::wstring(buffer, length);  // ends with a backslash
}

// FNV-1a over the path's UTF-16 text as Windows compares it (without regard
// to case), so that every start of one program file computes the same name.
std::uint64_t path_hash(std::wstring path) {
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : path) {
    for (int shift : {0, 8}) {
      hash ^= static_cast<unsigned char>(static_cast<unsigned>(c) >> shift);
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

std::wstring lock_file_for(const std::wstring& program_path) {
  wchar_t hex[17];
  std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(path_hash(program_path)));
  std::wstring dir = temp_directory();
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return dir + L"corvane-" + hex + L".lock";
}

}  // namespace

instance_lock instance_lock::acquire(const std::string& program_path) {
  const std::wstring lock_file = lock_file_for(windows::wide_path(program_path));
  // Opened with no sharing at all: while this instance holds the handle,
  // any other open of the file fails with a sharing violation. The system
  // closes the handle when the process ends, however it ends, so a file left
  // behind never counts as held. The handle is not inheritable.
  HANDLE file = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION)
      throw lock_held_by_another("another instance holds " + windows::to_utf8(lock_file));
    throw windows::os_error_from_system(error);
  }
  return instance_lock(reinterpret_cast<std::intptr_t>(file), windows::to_utf8(lock_file));
}

instance_lock::instance_lock(instance_lock&& other) noexcept
    : handle_(other.handle_), lock_file_(std::move(other.lock_file_)) {
  other.handle_ = -1;
}

instance_lock::~instance_lock() {
  // The file stays, as on Linux: only the open handle is the lock.
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string program_file_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) windows::throw_last_error();
    if (length < buffer.size()) {
      buffer.resize(length);
      return windows::to_utf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
