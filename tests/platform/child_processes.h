#pragma once
// Books that record how they were started, and looking at the processes
// they became: shared by the tests that start books.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform_test {

// tests/programs/record_run: writes its argv, folder and streams to the file
// named by RECORD_RUN_OUT.
inline const std::string& record_run_program() {
  static const std::string path = std::string(CORVANE_TEST_PROGRAMS) + "/record_run";
  return path;
}

inline void copy_executable(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                       std::filesystem::perms::others_exec);
}

// Fields of /proc/<pid>/stat after the command name: state and parent pid.
struct proc_state {
  bool exists = false;
  char state = '?';
  long ppid = 0;
};

inline proc_state read_proc_state(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!in || !std::getline(in, text)) return {};
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return {};
  proc_state result;
  result.exists = true;
  result.state = text[close + 2];
  result.ppid = std::stol(text.substr(close + 4));
  return result;
}

// Our own children that are zombies right now.
inline std::vector<long> zombie_children() {
  std::vector<long> zombies;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const proc_state state = read_proc_state(std::stol(name));
    if (state.exists && state.ppid == getpid() && state.state == 'Z') zombies.push_back(std::stol(name));
  }
  return zombies;
}

}  // namespace platform_test
