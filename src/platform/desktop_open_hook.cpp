/*
 * Holds the opener tests install behind one mutex, so setting it and reading it may happen on
 * different threads; each read returns a copy.
 */
#include "platform/desktop_open_hook.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex opener_mutex;
opener_function test_opener;

}  // namespace

void set_opener_for_tests(opener_function opener) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  test_opener = std::move(opener);
}

namespace detail {

opener_function opener_for_tests() {
  std::lock_guard<std::mutex> lock(opener_mutex);
  return test_opener;
}

}  // namespace detail
}  // namespace platform
