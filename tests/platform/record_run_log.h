#pragma once
// Reading what tests/programs/record_run wrote: one record per run.
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace record_run_log {

struct run_record {
  long pid = 0;
  std::vector<std::string> argv;
  std::string cwd;
  std::optional<std::string> mark;
  std::string fd[3];
};

// The complete records of `text`, in order; a record still being written is
// left out.
inline std::vector<run_record> parse(const std::string& text) {
  std::vector<run_record> records;
  std::istringstream lines(text);
  std::string line;
  run_record current;
  bool open = false;
  auto value_of = [&](const std::string& key) -> std::optional<std::string> {
    if (line.rfind(key, 0) != 0) return std::nullopt;
    return line.substr(key.size());
  };
  while (std::getline(lines, line)) {
    if (auto pid = value_of("pid=")) {
      current = run_record{};
      current.pid = std::stol(*pid);
      open = true;
    } else if (!open) {
      continue;
    } else if (line.rfind("argv[", 0) == 0) {
      current.argv.push_back(line.substr(line.find("]=") + 2));
    } else if (auto cwd = value_of("cwd=")) {
      current.cwd = *cwd;
    } else if (auto mark = value_of("mark=")) {
      current.mark = *mark;
    } else if (auto fd0 = value_of("fd0=")) {
      current.fd[0] = *fd0;
    } else if (auto fd1 = value_of("fd1=")) {
      current.fd[1] = *fd1;
    } else if (auto fd2 = value_of("fd2=")) {
      current.fd[2] = *fd2;
    } else if (line == "end") {
      records.push_back(current);
      open = false;
    }
  }
  return records;
}

inline std::vector<run_record> read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

// Polls `file` until it holds at least `count` complete records or the
// deadline passes (a generous bound for a slow machine, not a speed check);
// returns what is there then.
inline std::vector<run_record> wait_for(const std::string& file, size_t count,
                                        std::chrono::seconds deadline = std::chrono::seconds(30)) {
  auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    std::vector<run_record> records = read(file);
    if (records.size() >= count || std::chrono::steady_clock::now() > until) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace record_run_log
