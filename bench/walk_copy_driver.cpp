// Runs the folder search and the folder copy on a tree given on the command
// line, the way the program runs them, and prints how long they took; also
// makes the trees for the comparison scripts.
//
//   walk_copy_driver make-tree DIR FOLDERS FILES_PER_FOLDER BYTES_PER_FILE
//   walk_copy_driver search TREE NAME
//   walk_copy_driver copy SOURCE DEST
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/folder_copy.h"
#include "dialogs/folder_search_walk.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Stands in for the console and the status label: every path is written to a
// stream (the console line) and left in a slot that another thread could read
// (the label's text).
struct progress_sink {
  std::FILE* console = std::fopen("/dev/null", "w");
  std::atomic<std::shared_ptr<const std::string>> latest;

  void show(const std::string& path) {
    std::fputs(path.c_str(), console);
    std::fputc('\n', console);
    latest.store(std::make_shared<const std::string>(path), std::memory_order_release);
  }
};

int make_tree(const std::string& dir, long folders, long files_per_folder, long bytes) {
  std::string content(static_cast<std::size_t>(bytes), '\0');
  unsigned state = 12345;
  for (char& c : content) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  ::mkdir(dir.c_str(), 0755);
  long groups = (folders + 99) / 100;
  long made = 0;
  for (long g = 0; g < groups && made < folders; ++g) {
    std::string group = dir + "/group" + std::to_string(g);
    if (::mkdir(group.c_str(), 0755) != 0) return std::perror(group.c_str()), 1;
    for (long f = 0; f < 100 && made < folders; ++f, ++made) {
      std::string folder = group + "/Book" + std::to_string(made);
      if (::mkdir(folder.c_str(), 0755) != 0) return std::perror(folder.c_str()), 1;
      for (long i = 0; i < files_per_folder; ++i) {
        // One executable in every tenth folder, so that the search has hits.
        std::string name = (i == 0 && made % 10 == 0) ? "reader.exe" : "page" + std::to_string(i) + ".dat";
        std::string path = folder + "/" + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return std::perror(path.c_str()), 1;
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
      }
    }
  }
  return 0;
}

int search(const std::string& tree, const std::string& name) {
  progress_sink sink;
  std::atomic<bool> stop{false};
  long files = 0;
  dialogs::search_walk_callbacks callbacks{[&] { return stop.load(std::memory_order_relaxed); },
                                           [&](const std::string& path) {
                                             ++files;
                                             sink.show(path);
                                             return true;
                                           }};
  auto start = clock_type::now();
  auto result = dialogs::walk_for_hits(tree, {name}, callbacks);
  double took = seconds_since(start);
  std::printf("seconds=%.6f files=%ld hits=%zu\n", took, files, result.hits.size());
  return 0;
}

int copy(const std::string& source, const std::string& dest) {
  progress_sink sink;
  std::string line;
  dialogs::copy_callbacks callbacks{[&](const std::string& src_file) {
    line = "拷貝" + src_file + "...";
    sink.show(line);
  }};
  auto start = clock_type::now();
  auto result = dialogs::copy_tree(source, dest, callbacks);
  double took = seconds_since(start);
  std::printf("seconds=%.6f failed=%zu\n", took, result.failed.size());
  for (const auto& failure : result.failed) std::fprintf(stderr, "%s: %s\n", failure.path.c_str(), failure.text.c_str());
  return result.failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "make-tree") {
    return make_tree(args[1], std::atol(args[2].c_str()), std::atol(args[3].c_str()), std::atol(args[4].c_str()));
  }
  if (args.size() == 3 && args[0] == "search") return search(args[1], args[2]);
  if (args.size() == 3 && args[0] == "copy") return copy(args[1], args[2]);
  std::fprintf(stderr,
               "usage: walk_copy_driver make-tree DIR FOLDERS FILES_PER_FOLDER BYTES_PER_FILE\n"
               "       walk_copy_driver search TREE NAME\n"
               "       walk_copy_driver copy SOURCE DEST\n");
  return 2;
}
