// The autostart value: one REG_SZ "Corvane" under the current user's Run key,
// opened and never created, naming the folder it was written from. The current user's hive is redirected to a
// scratch key, so that the tests neither read nor change the real one.
#include "platform/autostart.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/start_folder.h"
#include "platform/os_error.h"
#include "platform/windows/wide_text.h"

namespace {

const wchar_t* const run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class AutostartValue : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_name_ = L"Software\\CorvaneTests\\" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratch_name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &scratch_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(scratch_);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch_name_.c_str());
  }
  void make_run_key() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(scratch_, run_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value as the registry holds it: its type and its text.
  std::pair<DWORD, std::wstring> value() {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    LSTATUS rc = RegGetValueW(scratch_, run_key, L"Corvane", RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    if (rc != ERROR_SUCCESS) return {0, L"<no value>"};
    return {type, data};
  }
  std::size_t value_count() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(scratch_, run_key, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return count;
  }

  std::wstring scratch_name_;
  HKEY scratch_ = nullptr;
};

TEST_F(AutostartValue, NamesCorvaneExeInTheStartFolderQuotedThenBackgroundAndTheFolder) {
  make_run_key();
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"C:\\Users\\reader\\Corvane",
       L"\"C:\\Users\\reader\\Corvane\\Corvane.exe\" --background --start-folder=\"C:\\Users\\reader\\Corvane\""},
      {"D:\\My Books\\電子書 工具",
       L"\"D:\\My Books\\電子書 工具\\Corvane.exe\" --background --start-folder=\"D:\\My Books\\電子書 工具\""},
      // The closing quote would be taken for an escaped one after a lone backslash.
      {"E:\\", L"\"E:\\Corvane.exe\" --background --start-folder=\"E:\\\\\""},
  };
  for (const auto& [root, expected] : cases) {
    SCOPED_TRACE(root);
    platform::add_autostart(root);
    EXPECT_EQ(value(), std::make_pair(static_cast<DWORD>(REG_SZ), std::wstring(expected)));
    EXPECT_EQ(platform::windows::to_wide(platform::autostart_command(root)), expected);
  }
  // Written again and again: still the one value.
  EXPECT_EQ(value_count(), 1u);
}

// Split as Windows splits a command line, the value gives back the program
// in the folder, the hidden start, and the folder exactly.
TEST(AutostartCommand, SplitsBackIntoTheProgramTheHiddenStartAndTheFolder) {
  for (const char* root : {"C:\\Users\\reader", "D:\\My Books\\電子書 工具", "E:\\", "\\\\server\\share\\書 x\\",
                           "F:\\a  b\\c%PATH%d^&e"}) {
    SCOPED_TRACE(root);
    const std::wstring line = platform::windows::to_wide(platform::autostart_command(root));
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parts, nullptr);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(platform::windows::to_utf8(parts[i]));
    const std::string program = platform::windows::to_utf8(parts[0]);
    LocalFree(parts);
    const std::string folder = root;
    EXPECT_EQ(program, folder + (folder.ends_with('\\') ? "" : "\\") + "Corvane.exe");
    EXPECT_EQ(args.size(), 2u);
    EXPECT_NE(std::find(args.begin(), args.end(), "--background"), args.end());
    EXPECT_EQ(start_folder_argument(args), std::optional<std::string>(folder));
  }
}

TEST_F(AutostartValue, AMissingRunKeyIsAFailureAndIsNotCreated) {
  EXPECT_THROW(platform::add_autostart("C:\\Corvane"), platform::os_error);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(scratch_, run_key, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
