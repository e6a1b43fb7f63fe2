#pragma once
// Runs the real Corvane program (or any program) in a folder, with its output
// captured, for tests that drive the whole program.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class running_program {
 public:
  // Starts argv[0] with the rest as arguments, in `folder`, standard output
  // and error going to files in the folder (corvane.out / corvane.err).
  running_program(const std::string& folder, const std::vector<std::string>& argv);
  ~running_program();  // kills it if it still runs

  // Waits for the exit; returns the exit status, or nothing on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline);
  bool running();
  void terminate();  // SIGTERM, then waits
  std::string output() const;
  std::string errors() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::optional<int> status_;
};

// Runs a command (argv, no shell) and returns its standard output; empty on failure.
std::string run_and_read(const std::vector<std::string>& argv);

// X11 windows by exact title, through xdotool (visible ones only when asked).
std::vector<std::string> find_windows(const std::string& title, bool only_visible = false);
bool wait_for_window(const std::string& title, std::chrono::milliseconds deadline,
                     bool only_visible = true);
