#pragma once
// The wallpaper at a new window size, drawn without holding the window.
// While the user drags the window's edge its size changes many times a
// second, and resampling a screen-sized picture took 0.15-0.2 s each time on
// the UI thread. Sizes are gathered until none came for the settle time; the
// picture is then resampled once, on a thread of its own, and the UI thread
// only puts the result on the canvas. A result overtaken by a newer size, a
// drawing made another way meanwhile, or the canvas going away is dropped.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tk {
class photo;
}

class wallpaper_redraw : public std::enable_shared_from_this<wallpaper_redraw> {
 public:
  using show_function = std::function<void(std::shared_ptr<tk::photo>)>;
  static constexpr std::chrono::milliseconds default_settle_time{100};

  // UI thread. `show` puts a finished picture on `canvas`; the timer and
  // every result end with the canvas.
  static std::shared_ptr<wallpaper_redraw> attach(const std::string& canvas, show_function show,
                                                  std::chrono::milliseconds settle_time = default_settle_time);

  // UI thread: the picture of `path` at width x height (bicubic), once no
  // newer size came for the settle time. A failure is reported on stderr
  // and the canvas keeps what it shows.
  void request(const std::string& path, int width, int height);
  // UI thread: what waits or runs now will not be shown.
  void cancel();
  // UI thread: a size waits for its burst to settle, or its picture is being made.
  bool busy() const;
  const std::string& canvas() const { return canvas_; }

  wallpaper_redraw(std::string canvas, show_function show, std::chrono::milliseconds settle_time);

 private:
  struct wanted {
    std::string path;
    int width = 0, height = 0;
  };
  void settled();
  void finish(unsigned long generation, std::shared_ptr<tk::photo> picture, const std::string& failure);
  void stop_timer();

  std::string canvas_;
  show_function show_;
  std::chrono::milliseconds settle_time_;
  std::string settle_command_;
  std::string timer_;                  // the pending "after" id, or empty
  wanted wanted_;
  unsigned long generation_ = 0;       // grows with every request and cancel
  std::optional<unsigned long> running_;  // the generation being resampled
  bool canvas_alive_ = true;
};
