#pragma once
// Keys of their own for the characters a test types with xdotool.
//
// Left to itself, xdotool types a character that the keyboard map lacks by
// mapping a spare key to it, pressing the key and taking the mapping back at
// once. A program slowed down by load reads the key press after the mapping
// is gone, and the character is lost. With a key that stays mapped the key
// press means the same whenever it is read.
#include <X11/Xlib.h>

#include <set>
#include <string>
#include <vector>

namespace test_support {

inline std::vector<unsigned> code_points_of(const std::string& utf8) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
      value = value << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(value);
    i += length;
  }
  return out;
}

// Maps a free key to each character of `text` outside ASCII that no key
// gives yet; the mapping stays for the rest of the display's life. Returns
// false when the display cannot be opened or no free key is left.
inline bool map_keys_for(const std::string& text) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  std::set<KeySym> mapped;
  std::vector<int> free_codes;
  for (int code = min_code; code <= max_code; ++code) {
    bool empty = true;
    for (int level = 0; level < per_code; ++level) {
      KeySym sym = map[(code - min_code) * per_code + level];
      if (sym == NoSymbol) continue;
      empty = false;
      mapped.insert(sym);
    }
    if (empty) free_codes.push_back(code);
  }
  XFree(map);
  bool ok = true;
  // The last free keys stay free: xdotool still wants one for its own use.
  size_t usable = free_codes.size() > 4 ? free_codes.size() - 4 : 0;
  size_t next = 0;
  for (unsigned cp : code_points_of(text)) {
    if (cp < 0x80) continue;
    KeySym sym = cp <= 0xFF ? cp : 0x01000000 | cp;
    if (mapped.count(sym)) continue;
    if (next >= usable) {
      ok = false;
      break;
    }
    KeySym both_levels[2] = {sym, sym};
    XChangeKeyboardMapping(display, free_codes[next++], 2, both_levels, 1);
    mapped.insert(sym);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

}  // namespace test_support
