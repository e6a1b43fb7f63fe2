/*
 * Holds the asker in a thread-local string, so each thread has its own. asker_scope swaps a window
 * in and puts the previous one back when it ends.
 */
#include "tk/asker.h"

#include <utility>

#include "tk/call.h"

namespace tk {
namespace {
thread_local std::string current_asker;
}

asker_scope::asker_scope(std::string window) : previous_(std::exchange(current_asker, std::move(window))) {}

asker_scope::~asker_scope() { current_asker = std::move(previous_); }

std::string asking_window() { return current_asker; }

std::string asking_toplevel(const std::string& asker) {
  if (asker.empty() || call({"winfo", "exists", asker}) != "1") return ".";
  return call({"winfo", "toplevel", asker});
}

}  // namespace tk
