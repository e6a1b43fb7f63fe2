#pragma once
// A test in its own temporary working directory with a corvane object built
// on a real Tk root window (without running `main`), boxes recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane.h"
#include "support/dialog_recorder.h"
#include "support/temp_dir.h"

class gui_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the object; args as on the command line.
  corvane& make_program(std::vector<std::string> args = {});
  // Writes config.ini (bytes exactly as given) in the test's folder.
  void write_config(const std::string& bytes);
  std::string read_config();
  // Copies the named files of the program's own assets folder into the
  // test's assets folder (made if missing).
  void copy_assets(const std::vector<std::string>& names);
  // The same for every file of the program's assets folder that the test's
  // assets folder does not hold yet.
  void copy_all_assets();

  std::unique_ptr<temp_dir> dir;
  std::shared_ptr<dialog_recorder> boxes = std::make_shared<dialog_recorder>();
  std::unique_ptr<corvane> program;
};

// Handles toolkit events until pred() holds or the deadline passes; returns pred().
bool pump_until(const std::function<bool()>& pred,
                std::chrono::milliseconds deadline = std::chrono::seconds(10));
void pump_for(std::chrono::milliseconds span);

// The windows directly under the root that are not in `before`, an earlier
// `winfo children .`.
std::vector<std::string> new_root_children(const std::vector<std::string>& before);

// A window given a fixed size is at least that size and large enough for all
// it holds (it grows where the X11 fonts need more room).
void expect_window_fits(const std::string& toplevel, int width, int height);
