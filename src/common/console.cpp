#include "common/console.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex console_lock;
}

void console_line(std::string_view text) {
  std::lock_guard<std::mutex> g(console_lock);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
