#pragma once
// What the benchmark programs share: the median of their runs, and a
// console that stays quiet while the program under test prints.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Standard output to /dev/null while it lives (the console of the runs).
class quiet_console {
 public:
  quiet_console() {
    std::fflush(stdout);
    saved_ = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~quiet_console() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  quiet_console(const quiet_console&) = delete;
  quiet_console& operator=(const quiet_console&) = delete;

 private:
  int saved_;
};

}  // namespace bench
