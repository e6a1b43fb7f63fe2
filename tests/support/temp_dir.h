#pragma once
#include <string>

// A fresh folder under the temporary directory, removed with its contents
// at the end; the process's working directory moves into it while it lives
// when `enter` is true.
class temp_dir {
 public:
  explicit temp_dir(bool enter = false);
  ~temp_dir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;
};

void write_bytes(const std::string& path, const std::string& bytes);
std::string read_bytes(const std::string& path);
