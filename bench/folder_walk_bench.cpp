// The folder search's kernels: the hit test per file name, and the walk of a
// tree against std::filesystem's recursive listing of the same tree.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/folder_search_walk.h"

namespace {

// Names each sample file name is tested against in BM_IsSearchHit.
const std::vector<std::string> filter_names{"reader", "viewer", "Book Reader"};

// Exact hits mixed with near misses: case variants, a shortcut ending, an extension-only name,
// dotted names and names with no extension.
const std::vector<std::string> sample_names{
    "page12.dat", "reader.exe", "Reader.exe", "reader.exe.lnk", "viewer.exe", ".exe", "cover.png",
    "Book Reader.exe", "notes.txt", "a.b.c.exe", "README", "setup.EXE",
};

// 200 folders of 100 files under a temporary folder, made once, removed at exit.
class sample_tree {
 public:
  sample_tree() {
    // mkdtemp rewrites the trailing XXXXXX in the string's own buffer, so pattern holds the
    // created folder's name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-walk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // 10 groups of 20 folders of 100 files makes 20,000 files; file 0 of each folder is
    // reader.exe, so 200 hits.
    for (int g = 0; g < 10; ++g) {
      for (int f = 0; f < 20; ++f) {
        auto folder = std::filesystem::path(root_) / ("group" + std::to_string(g)) / ("Book" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 100; ++i) {
          // The temporary stream writes one byte and closes at the end of the statement.
          std::ofstream(folder / (i == 0 ? "reader.exe" : "page" + std::to_string(i) + ".dat")) << "x";
        }
      }
    }
  }
  ~sample_tree() {
    // The error_code overload keeps a failed removal from throwing out of a destructor that runs
    // at program exit.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// Built on first call, so the tree is made only when a walk benchmark first runs, and is shared by
// both of them.
const sample_tree& tree() {
  static sample_tree made;
  return made;
}

void BM_IsSearchHit(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& name : sample_names) benchmark::DoNotOptimize(dialogs::is_search_hit(name, filter_names));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sample_names.size()));
}
BENCHMARK(BM_IsSearchHit);

void BM_WalkForHits(benchmark::State& state) {
  const std::string& root = tree().root();
  std::size_t files = 0;
  dialogs::search_walk_callbacks callbacks{[] { return false; },
                                           [&](const std::string& path) {
                                             // Adds one for every non-empty path reported and
                                             // keeps counting across iterations, so the items
                                             // processed are the total paths over the whole run.
                                             files += path.size() > 0;
                                             return true;
                                           }};
  for (auto _ : state) {
    auto result = dialogs::walk_for_hits(root, {"reader"}, callbacks);
    benchmark::DoNotOptimize(result.hits.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(files));
}
BENCHMARK(BM_WalkForHits)->Unit(benchmark::kMillisecond);

// Reference: the standard library's recursive listing, testing the same names.
void BM_ReferenceRecursiveDirectoryIterator(benchmark::State& state) {
  const std::string& root = tree().root();
  std::size_t files = 0;
  for (auto _ : state) {
    std::vector<std::string> hits;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      // Folders are skipped, so only file entries are counted and tested.
      if (entry.is_directory()) continue;
      ++files;
      std::string path = entry.path().string();
      // Only the file name is tested, while the hit keeps the full path.
      if (dialogs::is_search_hit(entry.path().filename().string(), {"reader"})) hits.push_back(path);
    }
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(files));
}
BENCHMARK(BM_ReferenceRecursiveDirectoryIterator)->Unit(benchmark::kMillisecond);

}  // namespace
