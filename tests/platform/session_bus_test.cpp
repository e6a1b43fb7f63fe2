// The session-bus client against a private bus daemon of the test's own,
// with libdbus as the second connection that takes and gives up a name, and
// against peers that are no bus at all.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/bus_wire.h"
#include "platform/linux/bus_address.h"
#include "platform/linux/session_bus.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

using platform::detail::bus_error;
using platform::detail::escape_bus_address_value;
using platform::detail::session_bus;
using platform::detail::session_bus_address;

namespace {

const std::string watcher = "org.kde.StatusNotifierWatcher";
const std::string owner_rule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
    watcher + "'";
constexpr int generous_ms = 30000;

// Waits, as a caller would, until the descriptor is readable and drain()
// reports a signal; false when none came.
bool signal_arrives(session_bus& client) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(generous_ms);
  while (std::chrono::steady_clock::now() < until) {
    pollfd entry{client.fd(), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0))) > 0 && client.drain()) return true;
  }
  return false;
}

TEST(session_bus, says_hello_and_asks_about_names) {
  private_bus bus;
  session_bus client(bus.address());
  EXPECT_EQ(client.unique_name().rfind(":", 0), 0u) << client.unique_name();
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
  EXPECT_TRUE(client.name_has_owner(client.unique_name()));
  EXPECT_FALSE(client.name_has_owner(watcher));
  EXPECT_FALSE(client.name_has_owner("com.example.NobodyHere"));
  EXPECT_GE(client.fd(), 0);
  // Nothing was asked for yet, and the bus's note of our own name does not count.
  EXPECT_FALSE(client.drain());

  // A second client of ours is another connection with another name.
  session_bus other(bus.address());
  EXPECT_NE(other.unique_name(), client.unique_name());
  EXPECT_TRUE(client.name_has_owner(other.unique_name()));
}

TEST(session_bus, a_bus_in_the_abstract_namespace_is_reached_too) {
  private_bus bus(true);
  ASSERT_NE(bus.address().find("unix:abstract="), std::string::npos) << bus.address();
  session_bus client(bus.address());
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
}

TEST(session_bus, a_method_called_on_us_is_answered_with_an_error) {
  private_bus bus;
  session_bus client(bus.address());
  libdbus_peer peer(bus.address());
  DBusMessage* call = dbus_message_new_method_call(client.unique_name().c_str(), "/", "com.example.Face", "Poke");
  DBusPendingCall* pending = nullptr;
  ASSERT_TRUE(peer.send(call, &pending));
  dbus_message_unref(call);
  // Once the call starts to arrive, a question of ours is answered after
  // all of it: it is served while we wait, and it is no signal.
  pollfd entry{client.fd(), POLLIN, 0};
  ASSERT_GT(poll(&entry, 1, generous_ms), 0);
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
  EXPECT_FALSE(client.drain());
  dbus_pending_call_block(pending);
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_ERROR);
  EXPECT_STREQ(dbus_message_get_error_name(reply), "org.freedesktop.DBus.Error.UnknownMethod");
  dbus_message_unref(reply);
}

TEST(session_bus, error_replies_carry_the_bus_error_name_and_text) {
  private_bus bus;
  session_bus client(bus.address());
  struct error_case {
    const char* what;
    std::function<void()> call;
    const char* error_name;
  };
  const error_case cases[] = {
      {"a rule for an unknown kind of message", [&] { client.add_match("type='nonsense'"); },
       "org.freedesktop.DBus.Error.MatchRuleInvalid"},
      {"a rule with an unknown key", [&] { client.add_match("colour='blue'"); },
       "org.freedesktop.DBus.Error.MatchRuleInvalid"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const bus_error& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(std::string(c.error_name) + ": ", 0), 0u) << c.what << ": " << text;
      EXPECT_GT(text.size(), std::strlen(c.error_name) + 2) << c.what << ": no message in " << text;
    }
  }
  // The connection is still good after the errors.
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
}

TEST(session_bus, an_owner_change_of_the_watched_name_wakes_the_descriptor) {
  private_bus bus;
  session_bus client(bus.address());
  client.add_match(owner_rule);
  libdbus_peer peer(bus.address());

  // Another name changing owner is filtered out by the rule: the bus orders
  // its messages, so its signal would come before the reply to our question.
  ASSERT_EQ(peer.request("com.example.Other"), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  EXPECT_TRUE(client.name_has_owner("com.example.Other"));
  EXPECT_FALSE(client.drain());

  ASSERT_EQ(peer.request(watcher), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  EXPECT_TRUE(signal_arrives(client));
  EXPECT_TRUE(client.name_has_owner(watcher));
  EXPECT_FALSE(client.drain());

  ASSERT_EQ(peer.release(watcher), DBUS_RELEASE_NAME_REPLY_RELEASED);
  EXPECT_TRUE(signal_arrives(client));
  EXPECT_FALSE(client.name_has_owner(watcher));
}

TEST(session_bus, a_signal_read_during_a_method_call_is_still_reported) {
  private_bus bus;
  session_bus client(bus.address());
  client.add_match(owner_rule);
  libdbus_peer peer(bus.address());
  ASSERT_EQ(peer.request(watcher), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  // The signal comes before this reply and is read while waiting for it.
  EXPECT_TRUE(client.name_has_owner(watcher));
  EXPECT_TRUE(client.drain());
  EXPECT_FALSE(client.drain());
}

TEST(session_bus, the_bus_going_away_is_an_error_not_a_hang) {
  private_bus bus;
  session_bus client(bus.address());
  bus.stop();
  pollfd entry{client.fd(), POLLIN, 0};
  ASSERT_GT(poll(&entry, 1, generous_ms), 0);
  EXPECT_THROW(client.drain(), bus_error);
  EXPECT_THROW(client.name_has_owner(watcher), bus_error);
}

// A peer on a socket of its own that answers with `script`: the first part
// after our AUTH line, the second after whatever we send next. It holds the
// connection until we close it.
class fake_bus {
 public:
  fake_bus(std::optional<std::string> auth_answer, std::string after) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_.file("bus");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 1) != 0)
      throw std::runtime_error("cannot listen on " + path);
    address_ = "unix:path=" + escape_bus_address_value(path);
    server_ = std::thread([this, auth_answer, after] {
      const int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      if (auth_answer) {
        read_until(peer, "\r\n");
        send(peer, auth_answer->data(), auth_answer->size(), MSG_NOSIGNAL);
        if (!after.empty()) {
          read_until(peer, "BEGIN\r\n");
          send(peer, after.data(), after.size(), MSG_NOSIGNAL);
        }
        char sink[4096];
        while (read(peer, sink, sizeof sink) > 0) {
        }
      }
      close(peer);
    });
  }
  ~fake_bus() {
    shutdown(listener_, SHUT_RDWR);
    server_.join();
    close(listener_);
  }
  const std::string& address() const { return address_; }

 private:
  static void read_until(int fd, const std::string& end) {
    std::string seen;
    char c;
    while (seen.size() < end.size() || seen.compare(seen.size() - end.size(), end.size(), end) != 0) {
      if (read(fd, &c, 1) != 1) return;
      seen += c;
    }
  }

  temp_dir folder_;
  int listener_ = -1;
  std::string address_;
  std::thread server_;
};

std::string huge_reply_start() {
  platform_test::wire w{false, {}};
  w.u8('l').u8(2).u8(0).u8(1).u32(0xFFFFFF00u).u32(1).u32(8);
  return w.bytes;
}

TEST(session_bus, peers_that_are_no_bus_are_refused_with_a_reason) {
  struct peer_case {
    const char* what;
    std::optional<std::string> auth_answer;
    std::string after;
    const char* reason;
  };
  const peer_case cases[] = {
      {"closes at once", std::nullopt, "", "closed"},
      {"rejects us", std::string("REJECTED EXTERNAL\r\n"), "", "did not accept"},
      {"answers nonsense", std::string("WHAT\r\n"), "", "unexpected answer"},
      {"never ends its line", std::string(20000, 'O'), "", "too long"},
      {"says OK and then sends a message over the limit", std::string("OK 0123\r\n"), huge_reply_start(),
       "over the size limit"},
      {"says OK and then sends no message", std::string("OK 0123\r\n"), "", "no reply"},
      {"says OK and then sends bytes that are no message", std::string("OK 0123\r\n"),
       std::string("x123456789abcdef0"), "byte order"},
  };
  for (const auto& c : cases) {
    fake_bus peer(c.auth_answer, c.after);
    try {
      session_bus client(peer.address());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const bus_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(session_bus, addresses_without_a_bus_behind_them_are_refused) {
  temp_dir folder;
  write_bytes(folder.file("plain-file"), "not a socket");
  const std::string addresses[] = {
      "",
      "tcp:host=localhost,port=1",
      "unix:path=" + escape_bus_address_value(folder.file("no-socket-here")),
      "unix:path=" + escape_bus_address_value(folder.file("plain-file")),
      "unix:abstract=corvane-test-nobody-listens-" + std::to_string(getpid()),
      "unix:path=/" + std::string(200, 'x'),
  };
  for (const auto& address : addresses) EXPECT_THROW(session_bus client(address), bus_error) << address;
}

TEST(session_bus, a_later_entry_is_used_when_the_first_has_no_bus) {
  private_bus bus;
  temp_dir folder;
  session_bus client("unix:path=" + escape_bus_address_value(folder.file("gone")) + ";" + bus.address());
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
}

// The environment is changed for one test process only (each case runs in
// a process of its own).
TEST(session_bus, the_address_comes_from_the_environment_or_the_runtime_folder) {
  private_bus bus;  // a real socket to find
  temp_dir plain;
  write_bytes(plain.file("bus"), "");
  temp_dir empty;
  const std::string socket_folder = bus.folder().path();
  struct environment_case {
    const char* given;
    std::string runtime;
    std::string address;
  };
  const environment_case cases[] = {
      {"unix:path=/given", socket_folder, "unix:path=/given"},
      {nullptr, socket_folder, "unix:path=" + escape_bus_address_value(socket_folder + "/bus")},
      {"", socket_folder, "unix:path=" + escape_bus_address_value(socket_folder + "/bus")},
      {nullptr, plain.path(), ""},
      {nullptr, empty.path(), ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    if (c.given)
      setenv("DBUS_SESSION_BUS_ADDRESS", c.given, 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.runtime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    EXPECT_EQ(session_bus_address(), c.address) << (c.given ? c.given : "(unset)") << " / " << c.runtime;
  }
  // What it found is a bus we can use.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", socket_folder.c_str(), 1);
  session_bus client(session_bus_address());
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
}

}  // namespace
