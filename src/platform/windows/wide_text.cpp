/*
 * Converts text between UTF-8 and the UTF-16 of the Windows API, and turns system error codes into
 * os_error values; both conversion failures and refused calls surface as an os_error built by
 * os_error_from_system.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <string>

namespace platform::windows {

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures; MB_ERR_INVALID_CHARS makes bad UTF-8 fail with length 0 rather
  // than be replaced.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) throw os_error_from_system(GetLastError());
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), length);
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring wide_path(const std::string& utf8) {
  if (utf8.find('\0') != std::string::npos) throw os_error_from_system(ERROR_INVALID_NAME);
  return to_wide(utf8);
}

os_error os_error_from_system(unsigned long code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate buffer, hence the LocalFree; an unknown
  // code leaves length 0.
  std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  // The system's messages end with a line end.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  // A code with no system text becomes "[WinError N] Unknown error N".
  std::string text = message.empty() ? "Unknown error " + std::to_string(code) : to_utf8(message);
  return os_error(static_cast<int>(code), "[WinError " + std::to_string(code) + "] " + text);
}

void throw_last_error(const std::string& path) {
  // GetLastError is read first, before any other call can overwrite it.
  os_error error = os_error_from_system(GetLastError());
  if (path.empty()) throw error;
  // Example: with path "C:\x" the text becomes "[WinError N] message: 'C:\x'", and the number is
  // kept.
  throw os_error(error.number(), std::string(error.what()) + ": '" + path + "'");
}

}  // namespace platform::windows
