/*
 * Shows background-thread text on a label through a UI-thread timer. attach schedules ticks whose
 * command holds only a weak pointer, plus a destroy handler holding a strong one that clears
 * alive_ and cancels the pending tick. show stores the text under lock_ from any thread. tick
 * moves the text to the label and reschedules; flush does the same once through invoke_on_ui.
 */
#include "dialogs/live_label.h"

#include "tk/call.h"
#include "tk/callback.h"
#include "tk/ui_thread.h"

namespace dialogs {

std::shared_ptr<live_label> live_label::attach(const std::string& window, const std::string& label,
                                               std::chrono::milliseconds period) {
  auto self = std::make_shared<live_label>(label, period);
  std::weak_ptr<live_label> weak = self;
  // The weak pointer means the timer never keeps the object alive; once it is gone, a tick does
  // nothing and schedules no more.
  self->tick_command_ = tk::make_command(window, [weak] {
    if (auto me = weak.lock()) me->tick();
  });
  // The release store pairs with the acquire load in window_alive, so other threads see the
  // window's end without asking the UI thread.
  tk::on_destroy(window, [self] {
    self->alive_.store(false, std::memory_order_release);
    if (!self->pending_id_.empty()) {
      tk::call({"after", "cancel", self->pending_id_});
      self->pending_id_.clear();
    }
  });
  self->pending_id_ = tk::call({"after", std::to_string(period.count()), self->tick_command_});
  return self;
}

bool live_label::show(std::string_view text) {
  // Text that arrives after the window is destroyed is dropped. Several shows between two ticks
  // keep only the last text.
  if (!window_alive()) return false;
  std::lock_guard<std::mutex> g(lock_);
  latest_.assign(text);
  fresh_ = true;
  return true;
}

void live_label::show_pending() {
  std::string text;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (!fresh_) return;
    // The Tk call is made outside the lock, so show on another thread never waits on the UI.
    text.swap(latest_);
    fresh_ = false;
  }
  tk::call({label_, "configure", "-text", text});
}

void live_label::tick() {
  // Cleared because this after has already fired. Any early return below ends the ticks.
  pending_id_.clear();
  if (!window_alive()) return;
  try {
    show_pending();
  } catch (const tk::error&) {
    // The label went before its window; nothing left to show.
    return;
  }
  // Rescheduled only after a successful show; a tk::error above stops the timer for good.
  pending_id_ = tk::call({"after", std::to_string(period_.count()), tick_command_});
}

void live_label::flush() {
  tk::invoke_on_ui([this] {
    if (!window_alive()) return;
    try {
      show_pending();
    } catch (const tk::error&) {
      // As in tick(): the label alone is gone.
    }
  });
}

}  // namespace dialogs
