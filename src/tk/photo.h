#pragma once
// A Tk photo image that lives as long as its owner holds it.
#include <cstdint>
#include <memory>
#include <string>

namespace tk {

class photo {
 public:
  photo(int width, int height, const std::uint8_t* rgba);  // UI thread
  ~photo();
  photo(const photo&) = delete;
  photo& operator=(const photo&) = delete;
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string name_;
  int width_, height_;
};

}  // namespace tk
