/*
 * Decodes the requested pictures in order on a detached helper thread and hands each one to the UI
 * thread on demand. The thread and the prefetch object share one state of slots, one per request,
 * under one mutex. The thread fills a slot and signals; take finds the first untaken matching
 * slot, waits for it and rethrows any stored failure. The wrappers fall back to the plain image
 * helpers when no prefetch is given.
 */
#include "window/picture_prefetch.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "common/detached_thread.h"
#include "platform/font_warm_up.h"
#include "platform/window_conventions.h"
#include "tk/call.h"
#include "tk/photo.h"

namespace {

rgba_picture make_picture(const picture_prefetch::request& wanted) {
  // Both sizes zero means the file's own size; a single zero goes to load_picture, whose size
  // check throws, and that failure is kept like any other.
  if (wanted.width == 0 && wanted.height == 0) return load_picture_unscaled(wanted.path);
  return load_picture(wanted.path, wanted.width, wanted.height, resample_filter::lanczos);
}

}  // namespace

struct picture_prefetch::shared {
  // done is set once picture or failure holds the result; taken marks a slot already handed out,
  // so a duplicate request is served by the next matching slot.
  struct slot {
    request wanted;
    bool done = false;
    bool taken = false;
    rgba_picture picture;
    std::exception_ptr failure;
  };
  std::mutex lock;
  std::condition_variable finished;
  std::vector<slot> slots;
};

std::shared_ptr<picture_prefetch> picture_prefetch::start(std::vector<request> requests) {
  auto prefetch = std::make_shared<picture_prefetch>();
  prefetch->state_ = std::make_shared<shared>();
  for (request& r : requests) {
    shared::slot slot;
    slot.wanted = std::move(r);
    prefetch->state_->slots.push_back(std::move(slot));
  }
  try {
    // The lambda keeps its own reference to the state, so the slots stay alive if the prefetch
    // object goes first.
    start_detached_thread([state = prefetch->state_] {
      platform::warm_up_fonts();
      for (std::size_t i = 0;; ++i) {
        request wanted;
        {
          std::lock_guard<std::mutex> g(state->lock);
          if (i >= state->slots.size()) return;
          // The request is copied under the lock so that the decode runs without it and take is
          // not blocked meanwhile.
          wanted = state->slots[i].wanted;
        }
        rgba_picture picture;
        std::exception_ptr failure;
        try {
          picture = make_picture(wanted);
        } catch (...) {
          failure = std::current_exception();
        }
        std::lock_guard<std::mutex> g(state->lock);
        auto& slot = state->slots[i];
        slot.picture = std::move(picture);
        slot.failure = failure;
        slot.done = true;
        // Wakes every waiting take; each one rechecks only its own slot's done flag.
        state->finished.notify_all();
      }
    });
  } catch (const std::system_error&) {
    // No helper thread: every picture is made when it is taken.
    prefetch->state_->slots.clear();
  }
  return prefetch;
}

rgba_picture picture_prefetch::take(const std::string& path, int width, int height) {
  std::unique_lock<std::mutex> l(state_->lock);
  for (auto& slot : state_->slots) {
    if (slot.taken || slot.wanted.path != path || slot.wanted.width != width || slot.wanted.height != height)
      continue;
    // The helper works in order, so a request waits for every earlier one too.
    state_->finished.wait(l, [&slot] { return slot.done; });
    slot.taken = true;
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(slot.picture);
  }
  l.unlock();
  // A picture not requested, already taken, or with no helper thread is made now, outside the
  // lock, by the same make_picture.
  return make_picture({path, width, height});
}

std::shared_ptr<sized_image> prefetched_picture_ctk(picture_prefetch* prefetch, const std::string& path, int width,
                                                    int height) {
  if (!prefetch) return resize_picture_ctk(path, width, height);
  auto out = std::make_shared<sized_image>();
  out->width = width;
  out->height = height;
  out->picture = prefetch->take(path, width, height);
  return out;
}

std::shared_ptr<tk::photo> prefetched_photo(picture_prefetch* prefetch, const std::string& path, int width,
                                            int height) {
  if (!prefetch) return resize_picture(path, width, height);
  rgba_picture picture = prefetch->take(path, width, height);
  return std::make_shared<tk::photo>(picture.width, picture.height, picture.pixels.data());
}

void set_prefetched_window_icon(picture_prefetch* prefetch, const std::string& window, const std::string& ico_path) {
  // Windows takes the ICO file itself; only X11 needs the decoded picture.
  if (!prefetch || platform::window_icons_from_ico_files()) return set_window_icon(window, ico_path);
  // 0 x 0 matches a request for the icon at its own size, as set_window_icon loads it.
  rgba_picture picture = prefetch->take(ico_path, 0, 0);
  tk::photo icon(picture.width, picture.height, picture.pixels.data());
  // The window manager gets a copy; the photo may go right after.
  tk::call({"wm", "iconphoto", window, icon.name()});
}
