#pragma once
// A dbus-daemon of the test's own, a second client through libdbus that
// takes and gives up names on it, and a peer that is no bus at all.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/bus_address.h"
#include "support/temp_dir.h"

// How long the daemon and a reply are waited for.
inline constexpr int private_bus_wait_ms = 30000;

// A dbus-daemon on a socket in a fresh folder, stopped at the end.
class private_bus {
 public:
  // On a socket file in the folder, or on a name in the abstract namespace.
  explicit private_bus(bool abstract = false) {
    const std::string socket_arg =
        abstract ? "--address=unix:abstract=corvane-test-bus-" + std::to_string(getpid())
                 : "--address=unix:path=" + platform::detail::escape_bus_address_value(folder_.file("bus"));
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const std::string print_arg = "--print-address=" + std::to_string(pipe_fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      fcntl(pipe_fds[1], F_SETFD, 0);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print_arg.c_str(), socket_arg.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    // The daemon prints its address once it listens.
    std::string line;
    pollfd entry{pipe_fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&entry, 1, private_bus_wait_ms) > 0) {
      char chunk[512];
      const ssize_t n = read(pipe_fds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      line.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    if (line.find('\n') == std::string::npos) {
      stop();
      throw std::runtime_error("dbus-daemon did not start");
    }
    address_ = line.substr(0, line.find('\n'));
  }
  ~private_bus() { stop(); }

  const std::string& address() const { return address_; }
  const temp_dir& folder() const { return folder_; }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  temp_dir folder_;
  pid_t pid_ = -1;
  std::string address_;
};

// A second client through libdbus, to own names.
class libdbus_peer {
 public:
  explicit libdbus_peer(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ && !dbus_bus_register(connection_, &error)) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
      connection_ = nullptr;
    }
    const std::string why = error.message ? error.message : "";
    dbus_error_free(&error);
    if (!connection_) throw std::runtime_error("libdbus could not connect: " + why);
  }
  ~libdbus_peer() {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  int request(const std::string& name) {
    return dbus_bus_request_name(connection_, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
  }
  int release(const std::string& name) { return dbus_bus_release_name(connection_, name.c_str(), nullptr); }
  // Sends `message` and leaves its reply to be waited for.
  bool send(DBusMessage* message, DBusPendingCall** pending) {
    if (!dbus_connection_send_with_reply(connection_, message, pending, private_bus_wait_ms) || !*pending) return false;
    dbus_connection_flush(connection_);
    return true;
  }

 private:
  DBusConnection* connection_ = nullptr;
};

// A peer on a socket of its own that is no bus: it takes every connection
// and then does `what` with it, until it is destroyed.
class false_bus {
 public:
  enum behaviour { closes_at_once, never_answers, answers_nonsense };

  explicit false_bus(behaviour what) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_.file("bus");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0)
      throw std::runtime_error("cannot listen on " + path);
    address_ = "unix:path=" + platform::detail::escape_bus_address_value(path);
    server_ = std::thread([this, what] {
      for (;;) {
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        if (what == closes_at_once) {
          close(peer);
          continue;
        }
        if (what == answers_nonsense) {
          char sink[256];
          if (read(peer, sink, sizeof sink) > 0) send(peer, "WHAT\r\n", 6, MSG_NOSIGNAL);
        }
        held_.push_back(peer);
      }
    });
  }
  ~false_bus() {
    shutdown(listener_, SHUT_RDWR);
    server_.join();
    for (int peer : held_) close(peer);
    close(listener_);
  }
  const std::string& address() const { return address_; }
  // Holds the socket file "bus".
  const temp_dir& folder() const { return folder_; }

 private:
  temp_dir folder_;
  int listener_ = -1;
  std::string address_;
  std::vector<int> held_;
  std::thread server_;
};
