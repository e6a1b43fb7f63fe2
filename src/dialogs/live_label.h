#pragma once
// A label that shows the latest text a background thread gave it without the
// thread waiting for the UI thread: the thread only stores the text, and a
// timer on the UI thread puts the newest one on screen. A round trip per file
// would cost more than the walk itself. Whether the window is gone is learned
// from a flag set when it is destroyed, again without asking the UI thread.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace dialogs {

class live_label {
 public:
  // UI thread. Watches `label`, shown in `window`; the timer and the flag end
  // with `window`.
  static std::shared_ptr<live_label> attach(const std::string& window, const std::string& label,
                                            std::chrono::milliseconds period = std::chrono::milliseconds(25));

  // Any thread: the label is to show `text` next. False when the window is
  // gone (the text is then dropped).
  bool show(std::string_view text);

  // Any thread: true until the window was destroyed.
  bool window_alive() const { return alive_.load(std::memory_order_acquire); }

  // Any thread: puts the latest text on screen now and waits until it is there
  // (one round trip; for the moment a run shows its outcome).
  void flush();

  live_label(const std::string& label, std::chrono::milliseconds period) : label_(label), period_(period) {}

 private:
  void tick();          // UI thread: show the pending text, if any, and schedule the next tick
  void show_pending();  // UI thread

  std::string label_;
  std::chrono::milliseconds period_;
  std::string tick_command_;  // UI thread only
  std::string pending_id_;    // UI thread only: the scheduled `after`
  std::atomic<bool> alive_{true};
  std::mutex lock_;
  std::string latest_;  // guarded by lock_
  bool fresh_ = false;  // guarded by lock_
};

}  // namespace dialogs
