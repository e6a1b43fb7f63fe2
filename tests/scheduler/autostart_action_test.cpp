// The settings window's autostart button: the entry it writes under the
// user's autostart folder, its confirmation, and a failure that shows nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/autostart.h"
#include "tk/call.h"
#include "window/settings_window.h"
#include "../window/window_fixture.h"

namespace {

// Fixture giving each test its own XDG_CONFIG_HOME inside the test folder, so the autostart entry
// is written there and never into the real user config. The earlier value is kept in saved_ and
// put back in TearDown.
class AutostartAction : public window_test {
 protected:
  void SetUp() override {
    window_test::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // getenv returns null when the variable is unset. saved_ then stays empty, and TearDown unsets
    // the variable rather than setting it to some value.
    if (old != nullptr) saved_ = old;
    // The folder name holds a blank, so every test writes its entry under a path with a space in
    // it.
    config_home_ = dir->file("xdg config");
    std::filesystem::create_directory(config_home_);
    // The variable is set before the window is built and before any button is pressed, so the
    // action can only find the test folder.
    setenv("XDG_CONFIG_HOME", config_home_.c_str(), 1);
    w = ui::build_settings_window(*program);
    tk::call({"update"});
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    window_test::TearDown();
  }
  // Expected place of the entry: the autostart subfolder of the test's config home, under a fixed
  // file name.
  std::string entry_path() const { return config_home_ + "/autostart/Corvane.desktop"; }

  std::optional<std::string> saved_;
  std::string config_home_;
  ui::settings_widgets w;
};

// The entry names the running program file itself (here the test program),
// wherever it lies, and the start folder.
TEST_F(AutostartAction, EntryStartsThisProgramFileHiddenInTheStartFolder) {
  // canonical follows the /proc/self/exe link to the real path of the running test binary, which
  // is the file the Exec line must name.
  const std::string program_file = std::filesystem::canonical("/proc/self/exe").string();
  // The expected Exec line below puts the path in double quotes with no escaping. It only matches
  // when the path holds none of these characters, so the test stops early instead of failing for
  // the wrong reason.
  ASSERT_EQ(program_file.find_first_of(" \"$`\\%"), std::string::npos) << "the build folder needs no quoting here";
  const std::string started_in = root_dir;
  // root_dir is swapped for a fixed folder only around the call and restored right after it, so
  // the Path= line is predictable and later checks see the fixture's value again.
  root_dir = "/opt/corvane";
  program->add_corvane_to_background_program(w.settings);
  root_dir = started_in;
  EXPECT_EQ(platform::autostart_entry_path(), entry_path());
  EXPECT_EQ(read_bytes(entry_path()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvane\n"
            "Exec=\"" + program_file + "\" --background\n"
            "Path=/opt/corvane\n"
            "Terminal=false\n");
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "加入開機啟動項成功!"}}));
  // The success box comes first, and then the focus goes back to the settings window, in that
  // order.
  EXPECT_EQ(steps, (std::vector<std::string>{"box 加入開機啟動項成功!", "focus " + w.settings}));
}

TEST_F(AutostartAction, StartFolderWithBlanksAndSpecialCharactersIsKeptExactly) {
  const std::string started_in = root_dir;
  // The start folder holds a blank, a dollar sign, a percent sign, double quotes, backticks and a
  // backslash, all of which must reach the Path= line unchanged except for the doubled backslash.
  root_dir = "/home/u/My Books/$HOME 100% \"q\" `x` a\\b";
  program->add_corvane_to_background_program(w.settings);
  root_dir = started_in;
  // Path= is a string value: only the backslash is escaped (\\).
  EXPECT_NE(read_bytes(entry_path()).find("\nPath=/home/u/My Books/$HOME 100% \"q\" `x` a\\\\b\n"),
            std::string::npos)
      << read_bytes(entry_path());
  EXPECT_EQ(boxes->boxes().size(), 1u);
}

TEST_F(AutostartAction, PressingTwiceLeavesOneEntryAndShowsTwoBoxes) {
  // invoke runs the button's command just as a click would.
  tk::call({w.btn7, "invoke"});
  const std::string first = read_bytes(entry_path());
  tk::call({w.btn7, "invoke"});
  // The second write leaves the same bytes, so the entry is replaced and nothing is appended to
  // it.
  EXPECT_EQ(read_bytes(entry_path()), first);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(config_home_ + "/autostart")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file left beside the entry";
  // With root_dir left as the fixture set it, that folder becomes the Path= value.
  EXPECT_NE(first.find("Path=" + root_dir + "\n"), std::string::npos);
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "加入開機啟動項成功!"},
                                                       {"info", "資訊", "加入開機啟動項成功!"}}));
  EXPECT_EQ(steps, (std::vector<std::string>{"box 加入開機啟動項成功!", "focus " + w.settings,
                                             "box 加入開機啟動項成功!", "focus " + w.settings}));
}

// A failed write must raise an error and must not report success or move the focus.
TEST_F(AutostartAction, FailureShowsNoBoxAndLeavesTheFocus) {
  // The autostart folder's place is taken by a file.
  write_bytes(config_home_ + "/autostart", "");
  // Called directly, the failure escapes as some exception. Through the button below, it comes
  // back from the Tk call as tk::error.
  EXPECT_ANY_THROW(program->add_corvane_to_background_program(w.settings));
  EXPECT_THROW(tk::call({w.btn7, "invoke"}), tk::error);
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(steps.empty()) << "no box, no focus change";
  // The blocking file stays where it is, and no folder is created in its place.
  EXPECT_FALSE(std::filesystem::is_directory(config_home_ + "/autostart"));
}

}  // namespace
