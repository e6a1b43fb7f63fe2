#pragma once
// A program whose main window holds stand-ins for the background canvas and
// the tool bar (the parts the settings window acts on), with the program's
// pictures copied into the test's folder and the default config.ini.
#include <sys/wait.h>
#include <spawn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/callback.h"

extern char** environ;

class window_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    copy_assets({"Corvane.ico", "half_life.ico", "IMG_0228.JPG"});
    write_config(std::string(default_config_data()));
    make_program();
    program->main_label = ".background";
    tk::call({"canvas", program->main_label, "-width", "320", "-height", "200", "-background",
              "#ffffff", "-highlightthickness", "0"});
    tk::call({"pack", program->main_label});
    program->tool_bar = ".tool_bar";
    tk::call({"frame", program->tool_bar, "-height", "30", "-width", "320", "-background",
              program->tool_bar_color});
    tk::call({"pack", program->tool_bar});
    tk::call({"update"});
    program->resize_main_label();
    record_boxes_and_focus();
  }

  std::string asset(const std::string& name) { return dir->file("assets/" + name); }

  // What the code under test did, in order: "box <text>" for every message
  // box and "focus <window>" for every `focus -force`. Read from the toolkit
  // calls themselves, so tests on a shared display do not depend on which
  // application the X server gives the input focus to.
  void record_boxes_and_focus() {
    boxes->on_box([this](const recorded_box& b) { steps.push_back("box " + b.text); });
    focus_trace_ = tk::make_command(".", tk::callback([this](const std::vector<std::string>& args) {
                                      const std::vector<std::string> words = tk::split_list(args.at(0));
                                      if (words.size() == 3 && words[1] == "-force")
                                        steps.push_back("focus " + words[2]);
                                      return std::string();
                                    }));
    tk::call({"trace", "add", "execution", "focus", "enter", focus_trace_});
  }
  void TearDown() override {
    if (!focus_trace_.empty()) tk::call({"trace", "remove", "execution", "focus", "enter", focus_trace_});
    gui_test::TearDown();
  }
  std::vector<std::string> steps;

  // With CORVANE_SCREENSHOT_DIR set, saves a picture of the window there
  // (ImageMagick's `import`, started without a shell).
  static void save_screenshot_if_asked(const std::string& w, const std::string& file_name) {
    const char* folder = std::getenv("CORVANE_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return;
    tk::call({"raise", w});
    pump_for(std::chrono::milliseconds(500));
    const std::string id = tk::call({"winfo", "id", w});
    const std::string out = std::string(folder) + "/" + file_name;
    const char* argv[] = {"import", "-window", id.c_str(), out.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "import failed for " << out;
  }

 private:
  std::string focus_trace_;
};
