// The dark title bar and the shell's default handlers.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dark_title_bar.h"
#include "platform/desktop_open.h"
#include "platform/os_error.h"
#include "scratch.h"

namespace {

TEST(DarkTitleBar, AsksTheWindowManagerForTheFrameOfTheToolkitsWindow) {
  // A frame with an inner window, as the toolkit makes its toplevels.
  HWND frame = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  HWND inner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 50, frame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(inner, nullptr);
  // The id is written as hexadecimal text such as "0x1a2b", and it names the inner window, so
  // set_dark_title_bar must reach its frame.
  char id[32];
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(inner)));
  // Wine and every Windows since Vista have the library.
  EXPECT_TRUE(platform::set_dark_title_bar(id));
  // Text that is not a window id yields false rather than an exception.
  EXPECT_FALSE(platform::set_dark_title_bar("not a window id"));
  // Destroying the frame also destroys its child window.
  DestroyWindow(frame);
}

TEST(DesktopOpen, HandsExistingTargetsToTheShellAndRefusesMissingOnes) {
  windows_test::scratch folder;
  windows_test::write_file(folder / "config.ini", "x");
  std::vector<std::vector<std::string>> opened;
  // The hook records each argv instead of launching anything, so no real handler opens.
  platform::set_opener_for_tests([&](const std::vector<std::string>& argv) { opened.push_back(argv); });

  platform::open_folder(folder.path());
  platform::open_file(folder / "config.ini");
  platform::open_address("about:blank?a=1&b=2");
  // Each call hands the shell {"open", target}; the address passes through unchanged, including
  // its ? and &.
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"open", folder.path()},
                                                           {"open", folder / "config.ini"},
                                                           {"open", "about:blank?a=1&b=2"}}));

  opened.clear();
  // A missing folder, a file given as a folder, and a missing file each throw os_error.
  EXPECT_THROW(platform::open_folder(folder / "missing"), platform::os_error);
  EXPECT_THROW(platform::open_folder(folder / "config.ini"), platform::os_error);
  EXPECT_THROW(platform::open_file(folder / "missing.ini"), platform::os_error);
  // Nothing reached the hook, so each check happens before the opener is called.
  EXPECT_TRUE(opened.empty());
  // The hook is cleared so that later tests do not inherit it.
  platform::set_opener_for_tests(nullptr);
}

}  // namespace
