/*
 * Gives each test its own uniquely named folder under the system temp directory and removes it,
 * with everything inside, when the object is destroyed. Paths are joined to the root as plain
 * strings. The builders create missing parent folders before writing. The free functions use
 * lstat, so a symlink to a folder counts as existing but as neither folder nor regular file.
 */
#pragma once
// A temporary folder for tests that build real trees on disk, removed afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_tree {

class temp_tree {
 public:
  temp_tree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-tree-XXXXXX").string();
    // mkdtemp rewrites the six trailing X characters in place, which is why the pattern lives in a
    // mutable string buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~temp_tree() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  temp_tree(const temp_tree&) = delete;
  temp_tree& operator=(const temp_tree&) = delete;

  // Path under the tree, joined by "/".
  std::string path(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }

  void folder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

  void file(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::path full = path(relative);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + full.string());
  }

  void link(const std::string& target, const std::string& relative) const {
    std::filesystem::path full = path(relative);
    std::filesystem::create_directories(full.parent_path());
    // The target is stored as given and need not exist; a relative target resolves against the
    // link's own folder.
    std::filesystem::create_symlink(target, full);
  }

 private:
  std::string root_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path + ">";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool is_regular_file(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline bool exists_at_all(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace test_tree
