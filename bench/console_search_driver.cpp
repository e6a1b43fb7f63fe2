// The folder search as the search thread runs it, for
// bench/console_search_vs_find.sh: every file's path a console line on
// standard output, and left for the progress label.
//
//   console_search_driver TREE NAME [--line-by-line]
//
// --line-by-line flushes standard output after every line, as the console
// did before it was buffered. Prints "seconds=... files=... hits=..." on
// standard error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/console.h"
#include "dialogs/folder_search_walk.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_search_driver TREE NAME [--line-by-line]\n");
    return 2;
  }
  const bool line_by_line = argc > 3 && std::strcmp(argv[3], "--line-by-line") == 0;
  console_start();
  std::atomic<std::shared_ptr<const std::string>> label;  // the label's latest text
  long files = 0;
  dialogs::search_walk_callbacks callbacks{[] { return false; },
                                           [&](const std::string& path) {
                                             ++files;
                                             if (line_by_line) {
                                               std::fputs(path.c_str(), stdout);
                                               std::fputc('\n', stdout);
                                               std::fflush(stdout);
                                             } else {
                                               console_line(path);
                                             }
                                             label.store(std::make_shared<const std::string>(path));
                                             return true;
                                           }};
  const auto start = std::chrono::steady_clock::now();
  auto result = dialogs::walk_for_hits(argv[1], {argv[2]}, callbacks);
  console_flush();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "seconds=%.6f files=%ld hits=%zu\n", took, files, result.hits.size());
  return 0;
}
