/*
 * Reads and writes session-bus addresses. parse_bus_address splits an address on ';', and
 * parse_entry keeps a unix entry only when it names exactly one non-empty path or abstract socket,
 * with every value %-unescaped. escape_bus_address_value and bus_address_of turn such sockets back
 * into address text. session_bus_address uses them to run the environment's address through a
 * parse and rebuild that drops every other entry, or to build an address from
 * $XDG_RUNTIME_DIR/bus.
 */
#include "platform/linux/bus_address.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform::detail {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' must be followed by two hex digits of either case: "%2f" and "%2F" both give '/', while a
// '%' among the last two bytes, as in "ab%4", yields nullopt.
std::optional<std::string> unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;  // cut short
    const int high = hex_digit(value[i + 1]);
    const int low = hex_digit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Keys other than path and abstract, such as guid=, are passed over but still need a '=' and a
// valid escape. An entry with no socket key, like unix:tmpdir=/tmp, yields nullopt, and so does an
// empty pair such as the one between ",,", since it has no '='.
std::optional<bus_socket_address> parse_entry(std::string_view entry) {
  const auto colon = entry.find(':');
  if (colon == std::string_view::npos || entry.substr(0, colon) != "unix") return std::nullopt;
  std::optional<bus_socket_address> found;
  std::string_view rest = entry.substr(colon + 1);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    const std::string_view key = pair.substr(0, equals);
    const auto value = unescape(pair.substr(equals + 1));
    if (!value) return std::nullopt;
    if (key == "path" || key == "abstract") {
      // Both in one entry, or an empty name, is not an address we can trust.
      if (found || value->empty()) return std::nullopt;
      found = bus_socket_address{key == "abstract", *value};
    }
  }
  return found;
}

}  // namespace

std::vector<bus_socket_address> parse_bus_address(const std::string& address) {
  std::vector<bus_socket_address> result;
  std::string_view rest = address;
  while (!rest.empty()) {
    const auto semicolon = rest.find(';');
    // A bad entry drops only itself; the entries after it are still read.
    if (auto entry = parse_entry(rest.substr(0, semicolon))) result.push_back(std::move(*entry));
    if (semicolon == std::string_view::npos) break;
    rest = rest.substr(semicolon + 1);
  }
  return result;
}

std::string escape_bus_address_value(const std::string& value) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Every other byte becomes '%' and two lowercase hex digits from its high and low nibble: a
  // space, 0x20, becomes "%20".
  for (const unsigned char c : value) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                       c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string bus_address_of(const std::vector<bus_socket_address>& sockets) {
  std::string out;
  for (const bus_socket_address& socket : sockets) {
    if (!out.empty()) out += ';';
    out += (socket.abstract ? "unix:abstract=" : "unix:path=") + escape_bus_address_value(socket.name);
  }
  return out;
}

std::string session_bus_address() {
  // A set variable is used even when none of its entries is a socket: the result is then "" and
  // $XDG_RUNTIME_DIR is not looked at.
  if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given)
    return bus_address_of(parse_bus_address(given));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string path = std::string(runtime) + "/bus";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return bus_address_of({{false, path}});
}

}  // namespace platform::detail
