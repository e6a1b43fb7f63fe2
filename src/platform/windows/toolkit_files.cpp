/*
 * Finds the script folder named by `name` next to the program file, returning empty when an
 * environment override is set or no such folder exists.
 */
#include "platform/toolkit_files.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/instance_lock.h"
#include "platform/windows/wide_text.h"

namespace platform {

std::string toolkit_script_folder(const std::string& name) {
  // TCL_LIBRARY and TK_LIBRARY are the toolkit's own overrides (the tests
  // use them); they win.
  const std::wstring variable = name == "tk" ? L"TK_LIBRARY" : L"TCL_LIBRARY";
  if (GetEnvironmentVariableW(variable.c_str(), nullptr, 0) > 0) return {};
  std::string folder = program_file_path();
  const std::string::size_type cut = folder.find_last_of("\\/");
  // Example: "C:\app\run.exe" with "tk" gives "C:\app\tk"; a path with no separator gives ".\tk".
  folder = (cut == std::string::npos ? std::string(".") : folder.substr(0, cut)) + "\\" + name;
  const DWORD attributes = GetFileAttributesW(windows::to_wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  // The folder is returned with forward slashes.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

}  // namespace platform
