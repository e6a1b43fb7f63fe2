#pragma once
// A test in its own temporary working directory with a corvane object built
// on a real Tk root window (without running `main`), boxes recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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

  std::unique_ptr<temp_dir> dir;
  std::shared_ptr<dialog_recorder> boxes = std::make_shared<dialog_recorder>();
  std::unique_ptr<corvane> program;
};

// Handles toolkit events until pred() holds or the deadline passes; returns pred().
bool pump_until(const std::function<bool()>& pred,
                std::chrono::milliseconds deadline = std::chrono::seconds(10));
void pump_for(std::chrono::milliseconds span);
