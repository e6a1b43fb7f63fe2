#pragma once
// A test in its own folder with the program's pictures in "assets", and the
// main window built from a given config.ini (without the event loop).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/event_loop.h"
#include "window/image_button.h"

class main_window_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    copy_all_assets();
  }

  // Writes config.ini (unless nullopt) and builds the main window.
  corvane& build(const std::optional<std::string>& config_text) {
    if (config_text) write_config(*config_text);
    corvane& p = make_program();
    p.build_main_window();
    return p;
  }

  // Starts over in the same process: no windows, no program, no boxes.
  void clean_slate() {
    for (const auto& w : tk::split_list(tk::call({"winfo", "children", "."}))) tk::call({"destroy", w});
    program.reset();
    boxes->clear();
  }

  // Lets the window come on screen and the redraw at its size happen: the
  // redraw notes the size it drew for.
  void settle() {
    ASSERT_TRUE(pump_until([&] {
      if (tk::call({"winfo", "ismapped", program->main_label}) != "1") return false;
      const int width = std::stoi(tk::call({"winfo", "width", program->main_label}));
      const int height = std::stoi(tk::call({"winfo", "height", program->main_label}));
      return width != 1 && program->main_label_width == width && program->main_label_height == height;
    }));
  }

  std::vector<std::string> items() const { return tk::split_list(tk::call({program->main_label, "find", "all"})); }

  std::string bg(const std::string& w) const { return tk::call({w, "cget", "-background"}); }

  // Face colour of a picture button as drawn. The pointer belongs to the
  // whole display (other tests move it too), so the button is told it left.
  static std::string face(const image_button& b) {
    tk::call({"event", "generate", b.path(), "<Leave>"});
    return tk::call({b.path(), "itemcget", "face", "-fill"});
  }

  // "-key value ..." answers (grid info, pack info, rowconfigure) as a map.
  static std::map<std::string, std::string> options(const std::string& answer) {
    auto words = tk::split_list(answer);
    std::map<std::string, std::string> out;
    for (size_t i = 0; i + 1 < words.size(); i += 2) out[words[i]] = words[i + 1];
    return out;
  }
};

// Config texts with CR LF line ends, as the program writes them.
inline std::string config_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
