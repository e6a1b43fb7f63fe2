#include "platform/linux/session_bus.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

#include "platform/linux/bus_address.h"

namespace platform::detail {
namespace {

// Long enough for a loaded bus, short enough that a silent one does not
// hold the caller for good.
constexpr std::int64_t reply_wait_ms = 5000;
// The bus's lines during authentication are short; a peer that never ends
// one is not a bus.
constexpr std::size_t auth_line_limit = 16384;

constexpr const char* bus_name = "org.freedesktop.DBus";
constexpr const char* bus_path = "/org/freedesktop/DBus";

std::int64_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string os_reason(int error) { return ::strerror(error); }

// Peer text shown in an error: printable ASCII only, and not much of it.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

// A connected socket, or -1 with the reason in `why`.
int connect_to(const bus_socket_address& where, std::string* why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = where.abstract ? 1 : 0;
  // A file path needs its terminating NUL; an abstract name does not.
  if (where.name.size() + offset + (where.abstract ? 0 : 1) > sizeof(address.sun_path)) {
    *why = "socket name too long: " + where.name;
    return -1;
  }
  memcpy(address.sun_path + offset, where.name.data(), where.name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + where.name.size() +
                                             (where.abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *why = "socket: " + os_reason(errno);
    return -1;
  }
  // A bus whose queue is full would block connect(); the send timeout
  // bounds that wait on Linux.
  timeval limit{reply_wait_ms / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    *why = (where.abstract ? "@" : "") + where.name + ": " + os_reason(errno);
    ::close(fd);
    return -1;
  }
  const timeval none{0, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  // From here on every wait is a poll() with a deadline.
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
    *why = "fcntl: " + os_reason(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool wait_for(int fd, short events, std::int64_t deadline_ms) {
  while (true) {
    const std::int64_t left = deadline_ms - now_ms();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) throw bus_error("poll: " + os_reason(errno));
  }
}

bus_method_call to_bus(const char* member, std::vector<std::string> arguments) {
  return bus_method_call{bus_name, bus_path, bus_name, member, std::move(arguments)};
}

}  // namespace

std::string session_bus_address() {
  if (const char* given = getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given) return given;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string path = std::string(runtime) + "/bus";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return "unix:path=" + escape_bus_address_value(path);
}

session_bus::session_bus(const std::string& address) {
  const auto entries = parse_bus_address(address);
  if (entries.empty())
    throw bus_error(address.empty() ? "no session bus address" : "no usable entry in bus address '" + address + "'");
  std::string reasons;
  for (const auto& entry : entries) {
    std::string why;
    fd_ = connect_to(entry, &why);
    if (fd_ >= 0) break;
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  if (fd_ < 0) throw bus_error("cannot connect to the session bus: " + reasons);
  try {
    authenticate();
    const bus_message reply = call(to_bus("Hello", {}));
    const auto names = leading_strings(reply);
    if (names.empty() || names[0].empty()) throw bus_error("the session bus gave no name in its Hello reply");
    unique_name_ = names[0];
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

session_bus::~session_bus() {
  if (fd_ >= 0) ::close(fd_);
}

bool session_bus::name_has_owner(const std::string& name) {
  return boolean_argument(call(to_bus("NameHasOwner", {name})));
}

void session_bus::add_match(const std::string& rule) { call(to_bus("AddMatch", {rule})); }

bool session_bus::drain() {
  take_messages(0, nullptr);
  // A peer that never stops sending must not keep the caller here; what is
  // left keeps the descriptor readable for its next round.
  for (int reads = 0; reads < 64 && read_some(-1); ++reads) take_messages(0, nullptr);
  const bool seen = signal_seen_;
  signal_seen_ = false;
  return seen;
}

void session_bus::authenticate() {
  const std::int64_t deadline = now_ms() + reply_wait_ms;
  // The leading NUL byte is where a bus may take our credentials from; the
  // identity is our uid as decimal text, hex-encoded.
  static const char digits[] = "0123456789abcdef";
  std::string uid_hex;
  for (const char c : std::to_string(::getuid())) {
    uid_hex += digits[static_cast<unsigned char>(c) >> 4];
    uid_hex += digits[c & 15];
  }
  send_all(std::string(1, '\0') + "AUTH EXTERNAL " + uid_hex + "\r\n", deadline);
  const std::string answer = read_auth_line(deadline);
  if (answer.rfind("OK ", 0) != 0 && answer != "OK") {
    if (answer.rfind("REJECTED", 0) == 0)
      throw bus_error("the session bus did not accept our credentials (" + shown(answer) + ")");
    throw bus_error("unexpected answer from the session bus: " + shown(answer));
  }
  send_all("BEGIN\r\n", deadline);
}

std::string session_bus::read_auth_line(std::int64_t deadline_ms) {
  while (true) {
    const auto end = incoming_.find("\r\n");
    if (end != std::string::npos) {
      std::string line = incoming_.substr(0, end);
      incoming_.erase(0, end + 2);
      return line;
    }
    if (incoming_.size() > auth_line_limit) throw bus_error("the session bus's answer is too long");
    if (!read_some(deadline_ms)) throw bus_error("no answer from the session bus while authenticating");
  }
}

void session_bus::send_all(const std::string& bytes, std::int64_t deadline_ms) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd_, POLLOUT, deadline_ms)) throw bus_error("the session bus does not take our message");
    } else if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      throw bus_error("the session bus closed the connection");
    } else if (n < 0 && errno != EINTR) {
      throw bus_error("cannot write to the session bus: " + os_reason(errno));
    }
  }
}

bool session_bus::read_some(std::int64_t deadline_ms) {
  char chunk[65536];
  while (true) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      incoming_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) throw bus_error("the session bus closed the connection");
    if (errno == EINTR) continue;
    if (errno == ECONNRESET) throw bus_error("the session bus closed the connection");
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      throw bus_error("cannot read from the session bus: " + os_reason(errno));
    if (deadline_ms < 0 || !wait_for(fd_, POLLIN, deadline_ms)) return false;
  }
}

std::uint32_t session_bus::next_serial() {
  const std::uint32_t serial = next_serial_++;
  if (next_serial_ == 0) next_serial_ = 1;
  return serial;
}

bus_message session_bus::call(const bus_method_call& request) {
  const std::int64_t deadline = now_ms() + reply_wait_ms;
  const std::uint32_t serial = next_serial();
  send_all(marshal_method_call(request, serial), deadline);
  bus_message reply;
  while (!take_messages(serial, &reply)) {
    if (!read_some(deadline)) throw bus_error("no reply from the session bus to " + request.member);
  }
  if (reply.type == static_cast<std::uint8_t>(bus_message_type::error)) {
    const auto texts = leading_strings(reply);
    throw bus_error(reply.error_name + (texts.empty() ? "" : ": " + texts[0]));
  }
  return reply;
}

bool session_bus::take_messages(std::uint32_t serial, bus_message* reply) {
  bool found = false;
  std::size_t offset = 0;
  const std::string_view buffered = incoming_;
  while (buffered.size() - offset >= bus_message_prefix) {
    const std::size_t length = bus_message_length(buffered.substr(offset));
    if (buffered.size() - offset < length) break;
    bus_message message = parse_bus_message(buffered.substr(offset, length));
    offset += length;
    const auto type = static_cast<bus_message_type>(message.type);
    if (serial != 0 && !found && message.reply_serial == serial &&
        (type == bus_message_type::method_return || type == bus_message_type::error)) {
      *reply = std::move(message);
      found = true;
    } else if (type == bus_message_type::signal) {
      // The bus tells every connection about its own names unasked; those
      // are not what a caller listens for. They come addressed to us alone.
      const bool about_us = message.sender == bus_name && message.interface == bus_name &&
                            !message.destination.empty() &&
                            (message.member == "NameAcquired" || message.member == "NameLost");
      if (!about_us) signal_seen_ = true;
    } else if (type == bus_message_type::method_call && !(message.flags & bus_flag_no_reply)) {
      // We serve nothing; say so rather than leave the caller waiting.
      std::string refusal;
      try {
        refusal = marshal_error_reply({message.sender, message.serial, "org.freedesktop.DBus.Error.UnknownMethod",
                                       "this connection serves no methods"},
                                      next_serial());
      } catch (const bus_error&) {
        // A caller whose name we cannot write back gets no answer.
      }
      if (!refusal.empty()) send_all(refusal, now_ms() + reply_wait_ms);
    }
    // Anything else (late replies) is dropped.
  }
  incoming_.erase(0, offset);
  return found;
}

}  // namespace platform::detail
