// The single-instance lock on Windows: a file in the temporary folder named
// after the program file's path, opened without sharing.
#include "platform/instance_lock.h"

#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "scratch.h"

namespace {

std::string temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  return platform::windows::to_utf8(std::wstring(buffer, length));
}

TEST(InstanceLock, ASecondTakerOfOneProgramFileIsRefusedUntilTheFirstEnds) {
  const std::string program = "C:\\Games\\Corvane 測試\\Corvane.exe";
  std::optional<platform::instance_lock> first(platform::instance_lock::acquire(program));
  EXPECT_EQ(first->lock_file().rfind(temp_folder(), 0), 0u) << first->lock_file();
  EXPECT_NE(windows_test::attributes_of(first->lock_file()), INVALID_FILE_ATTRIBUTES);

  EXPECT_THROW(platform::instance_lock::acquire(program), platform::lock_held_by_another);
  // Windows compares paths without regard to case: the same file.
  EXPECT_THROW(platform::instance_lock::acquire("c:\\games\\CORVANE 測試\\corvane.EXE"),
               platform::lock_held_by_another);
  // Another copy of the program takes its own lock.
  platform::instance_lock other = platform::instance_lock::acquire("D:\\Corvane.exe");
  EXPECT_NE(other.lock_file(), first->lock_file());

  // The file left behind once the holder is gone does not count.
  const std::string file = first->lock_file();
  first.reset();
  EXPECT_NE(windows_test::attributes_of(file), INVALID_FILE_ATTRIBUTES);
  platform::instance_lock again = platform::instance_lock::acquire(program);
  EXPECT_EQ(again.lock_file(), file);
}

TEST(InstanceLock, TheProgramFileIsTheRunningExecutable) {
  const std::string path = platform::program_file_path();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe") << path;
  EXPECT_NE(windows_test::attributes_of(path), INVALID_FILE_ATTRIBUTES) << path;
}

}  // namespace
