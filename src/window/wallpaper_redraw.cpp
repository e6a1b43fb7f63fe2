#include "window/wallpaper_redraw.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "common/detached_thread.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/photo.h"
#include "tk/ui_thread.h"
#include "window/picture.h"
#include "window/picture_cache.h"
#include "window/wallpaper.h"

wallpaper_redraw::wallpaper_redraw(std::string canvas, show_function show, std::chrono::milliseconds settle_time)
    : canvas_(std::move(canvas)), show_(std::move(show)), settle_time_(settle_time) {}

std::shared_ptr<wallpaper_redraw> wallpaper_redraw::attach(const std::string& canvas, show_function show,
                                                           std::chrono::milliseconds settle_time) {
  auto self = std::make_shared<wallpaper_redraw>(canvas, std::move(show), settle_time);
  std::weak_ptr<wallpaper_redraw> weak = self;
  self->settle_command_ = tk::make_command(canvas, [weak] {
    if (auto me = weak.lock()) me->settled();
  });
  tk::on_destroy(canvas, [weak] {
    if (auto me = weak.lock()) {
      me->stop_timer();
      me->canvas_alive_ = false;
      ++me->generation_;
    }
  });
  return self;
}

void wallpaper_redraw::request(const std::string& path, int width, int height) {
  if (!canvas_alive_) return;
  ++generation_;
  wanted_ = {path, width, height};
  // Each new size starts the wait again: only the last of a burst is drawn.
  stop_timer();
  timer_ = tk::call({"after", std::to_string(settle_time_.count()), settle_command_});
}

void wallpaper_redraw::cancel() {
  ++generation_;
  stop_timer();
}

bool wallpaper_redraw::busy() const { return !timer_.empty() || running_ == generation_; }

void wallpaper_redraw::stop_timer() {
  if (timer_.empty()) return;
  tk::call({"after", "cancel", timer_});
  timer_.clear();
}

void wallpaper_redraw::settled() {
  timer_.clear();
  const unsigned long generation = generation_;
  running_ = generation;
  fit_wallpaper_cache_to_screen();
  std::weak_ptr<wallpaper_redraw> weak = weak_from_this();
  auto work = [weak, generation, wanted = wanted_] {
    std::shared_ptr<rgba_picture> picture;
    std::string failure;
    try {
      picture = std::make_shared<rgba_picture>(
          wallpaper_cache().load(wanted.path, wanted.width, wanted.height, resample_filter::bicubic));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    try {
      tk::post_to_ui([weak, generation, picture, failure] {
        auto me = weak.lock();
        if (!me) return;
        if (!picture || generation != me->generation_) return me->finish(generation, nullptr, failure);
        // The photo is made on the UI thread, and put on the canvas (where
        // the toolkit converts it for the screen) in an event of its own:
        // together a screen-sized picture held the window for too long.
        std::shared_ptr<tk::photo> photo;
        try {
          photo = std::make_shared<tk::photo>(picture->width, picture->height, picture->pixels.data());
        } catch (const tk::error& e) {
          return me->finish(generation, nullptr, e.what());  // no memory for it
        }
        tk::post_to_ui([weak, generation, photo] {
          if (auto again = weak.lock()) again->finish(generation, photo, {});
        });
      });
    } catch (const std::exception&) {
      // The toolkit is gone: the program is ending and nothing is shown.
    }
  };
  try {
    start_detached_thread(work);
  } catch (const std::system_error&) {
    work();  // no thread to be had: made here, shown as usual
  }
}

void wallpaper_redraw::finish(unsigned long generation, std::shared_ptr<tk::photo> picture,
                              const std::string& failure) {
  if (running_ == generation) running_.reset();
  if (generation != generation_ || !canvas_alive_) return;  // overtaken
  if (!picture) {
    // As the toolkit reports a failed event: the window goes on, the next
    // size tries again.
    std::fprintf(stderr, "the wallpaper could not be drawn: %s\n", failure.c_str());
    return;
  }
  show_(std::move(picture));
}
