#pragma once
// Picture files for the window tests, made on the spot.
#include <Magick++.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace picture_files {

inline void start() {
  static bool started = false;
  if (!started) Magick::InitializeMagick(nullptr);
  started = true;
}

// Left half `left`, right half `right`.
inline void write_two_halves(const std::string& path, int width, int height, const std::string& left,
                             const std::string& right) {
  start();
  Magick::Image img(Magick::Geometry(width, height), Magick::Color(left));
  img.fillColor(Magick::Color(right));
  img.strokeColor(Magick::Color(right));
  img.draw(Magick::DrawableRectangle(width / 2, 0, width - 1, height - 1));
  img.write(path);
}

// A PNG whose left half is fully transparent and right half opaque red.
inline void write_half_transparent_png(const std::string& path, int width, int height) {
  start();
  Magick::Image img(Magick::Geometry(width, height), Magick::Color("transparent"));
  img.fillColor(Magick::Color("red"));
  img.strokeColor(Magick::Color("red"));
  img.draw(Magick::DrawableRectangle(width / 2, 0, width - 1, height - 1));
  img.write("png32:" + path);
}

// An icon file with a small red and a larger blue entry.
inline void write_two_size_icon(const std::string& path) {
  start();
  std::list<Magick::Image> frames;
  frames.emplace_back(Magick::Geometry(16, 16), Magick::Color("red"));
  frames.emplace_back(Magick::Geometry(48, 48), Magick::Color("blue"));
  Magick::writeImages(frames.begin(), frames.end(), "ico:" + path);
}

// The first half of a real PNG.
inline void write_truncated_png(const std::string& path) {
  start();
  Magick::Image img(Magick::Geometry(300, 200), Magick::Color("white"));
  img.addNoise(Magick::GaussianNoise);  // so the data does not compress away
  img.write("png:" + path + ".whole");
  std::string bytes = read_bytes(path + ".whole");
  std::filesystem::remove(path + ".whole");
  write_bytes(path, bytes.substr(0, bytes.size() / 2));
}

// The first half of a real JPEG: the decoder warns and fills the rest grey.
inline void write_truncated_jpeg(const std::string& path) {
  start();
  Magick::Image img(Magick::Geometry(300, 200), Magick::Color("white"));
  img.addNoise(Magick::GaussianNoise);
  img.write("jpg:" + path + ".whole");
  std::string bytes = read_bytes(path + ".whole");
  std::filesystem::remove(path + ".whole");
  write_bytes(path, bytes.substr(0, bytes.size() / 2));
}

// Two halves as above, stored in another form: "cmyk" (a CMYK JPEG), "grey"
// (8-bit greyscale PNG), "grey16" (16-bit greyscale PNG), "rgb16" (16-bit
// RGB PNG), "palette" (8-bit palette PNG), "greyjpeg" (greyscale JPEG).
inline void write_two_halves_as(const std::string& path, const std::string& form, int width, int height,
                                const std::string& left, const std::string& right) {
  start();
  Magick::Image img(Magick::Geometry(width, height), Magick::Color(left));
  img.fillColor(Magick::Color(right));
  img.strokeColor(Magick::Color(right));
  img.draw(Magick::DrawableRectangle(width / 2, 0, width - 1, height - 1));
  if (form == "cmyk") {
    img.colorSpace(Magick::CMYKColorspace);
    img.write("jpg:" + path);
  } else if (form == "grey" || form == "grey16") {
    img.type(Magick::GrayscaleType);
    img.depth(form == "grey" ? 8 : 16);
    img.write("png:" + path);
  } else if (form == "rgb16") {
    img.write("png48:" + path);
  } else if (form == "palette") {
    img.write("png8:" + path);
  } else if (form == "greyjpeg") {
    img.type(Magick::GrayscaleType);
    img.write("jpg:" + path);
  }
}

namespace detail {

inline std::uint32_t crc32(const std::string& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

inline std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data) {
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// Deflate bits, least significant first; Huffman codes go in most significant first.
class bit_writer {
 public:
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void code(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1);
  }
  std::string finish() {
    if (used_) out_.push_back(static_cast<char>(current_));
    return out_;
  }

 private:
  void put(std::uint32_t bit) {
    current_ |= bit << used_;
    if (++used_ == 8) {
      out_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string out_;
  std::uint32_t current_ = 0;
  int used_ = 0;
};

}  // namespace detail

// A valid grey PNG of side x side black pixels (a few MB of file for a
// picture of side * side bytes): zlib with fixed Huffman codes, one literal
// zero and then copies of 258 bytes at distance 1.
inline void write_huge_black_png(const std::string& path, std::uint32_t side) {
  using namespace detail;
  const std::uint64_t raw = static_cast<std::uint64_t>(side) * (side + 1);  // filter byte per row
  bit_writer w;
  w.bits(1, 1);  // last block
  w.bits(1, 2);  // fixed Huffman codes
  w.code(0x30, 8);  // literal 0
  std::uint64_t left = raw - 1;
  for (; left >= 258; left -= 258) {
    w.code(0xc5, 8);  // length 258 (code 285)
    w.code(0, 5);     // distance 1
  }
  for (; left > 0; --left) w.code(0x30, 8);
  w.code(0, 7);  // end of block
  const std::uint32_t adler = (static_cast<std::uint32_t>(raw % 65521) << 16) | 1u;
  const std::string zlib = std::string("\x78\x01", 2) + w.finish() + be32(adler);
  std::string ihdr = be32(side) + be32(side) + std::string("\x08\x00\x00\x00\x00", 5);
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) +
                    chunk("IEND", "");
  write_bytes(path, png);
}

}  // namespace picture_files
