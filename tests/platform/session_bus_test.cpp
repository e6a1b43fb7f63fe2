// The session-bus client against a private bus daemon of the test's own,
// with a second libdbus client that takes and gives up a name, and against
// peers that are no bus at all.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>

#include "platform/linux/bus_address.h"
#include "platform/linux/session_bus.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

using platform::detail::bus_unavailable;
using platform::detail::escape_bus_address_value;
using platform::detail::session_bus;

namespace {

const std::string watcher = "org.kde.StatusNotifierWatcher";
constexpr int generous_ms = 30000;

// Waits, as the tray thread does, until the descriptor is readable and
// drain() reports an owner change; false when none came.
bool owner_change_arrives(session_bus& client) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(generous_ms);
  while (std::chrono::steady_clock::now() < until) {
    if (client.drain()) return true;
    pollfd entry{client.fd(), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0)));
  }
  return false;
}

TEST(session_bus, asks_the_bus_whether_names_have_owners) {
  for (const bool abstract : {false, true}) {
    SCOPED_TRACE(abstract ? "abstract socket" : "socket file");
    private_bus bus(abstract);
    session_bus client(bus.address());
    EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
    EXPECT_FALSE(client.name_has_owner(watcher));
    EXPECT_GE(client.fd(), 0);
    EXPECT_FALSE(client.drain());

    libdbus_peer peer(bus.address());
    ASSERT_EQ(peer.request(watcher), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
    EXPECT_TRUE(client.name_has_owner(watcher));
  }
}

TEST(session_bus, an_owner_change_of_the_watched_name_wakes_the_descriptor) {
  private_bus bus;
  session_bus client(bus.address());
  client.watch_owner(watcher);
  libdbus_peer peer(bus.address());

  // Another name changing owner is not news: the bus orders its messages,
  // so its notice would have come before the reply to our question.
  ASSERT_EQ(peer.request("com.example.Other"), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  EXPECT_TRUE(client.name_has_owner("com.example.Other"));
  EXPECT_FALSE(client.drain());

  ASSERT_EQ(peer.request(watcher), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  EXPECT_TRUE(owner_change_arrives(client));
  EXPECT_TRUE(client.name_has_owner(watcher));
  EXPECT_FALSE(client.drain());

  ASSERT_EQ(peer.release(watcher), DBUS_RELEASE_NAME_REPLY_RELEASED);
  EXPECT_TRUE(owner_change_arrives(client));
  EXPECT_FALSE(client.name_has_owner(watcher));
}

TEST(session_bus, a_notice_read_while_a_question_waited_is_still_reported) {
  private_bus bus;
  session_bus client(bus.address());
  client.watch_owner(watcher);
  libdbus_peer peer(bus.address());
  ASSERT_EQ(peer.request(watcher), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  // The notice comes before this reply and is read while waiting for it.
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
  EXPECT_THROW(client.drain(), bus_unavailable);
  EXPECT_THROW(client.name_has_owner(watcher), bus_unavailable);
}

TEST(session_bus, peers_that_are_no_bus_are_given_up_within_seconds) {
  const std::pair<const char*, false_bus::behaviour> cases[] = {
      {"closes at once", false_bus::closes_at_once},
      {"never answers", false_bus::never_answers},
      {"answers nonsense", false_bus::answers_nonsense},
  };
  for (const auto& [what, behaviour] : cases) {
    false_bus peer(behaviour);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(session_bus client(peer.address()), bus_unavailable) << what;
    // The handshake is given a few seconds, far less than libdbus's own
    // time-out for a reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << what;
  }
}

TEST(session_bus, addresses_without_a_bus_behind_them_are_refused) {
  temp_dir folder;
  write_bytes(folder.file("plain-file"), "not a socket");
  const std::string addresses[] = {
      "",
      "unix:path=" + escape_bus_address_value(folder.file("no-socket-here")),
      "unix:path=" + escape_bus_address_value(folder.file("plain-file")),
      "unix:abstract=corvane-test-nobody-listens-" + std::to_string(getpid()),
  };
  for (const auto& address : addresses) EXPECT_THROW(session_bus client(address), bus_unavailable) << address;
}

TEST(session_bus, a_later_entry_is_used_when_the_first_has_no_bus) {
  private_bus bus;
  temp_dir folder;
  session_bus client("unix:path=" + escape_bus_address_value(folder.file("gone")) + ";" + bus.address());
  EXPECT_TRUE(client.name_has_owner("org.freedesktop.DBus"));
}

TEST(session_bus, a_missing_library_is_no_bus) {
  private_bus bus;
  try {
    session_bus client(bus.address(), "libcorvane-no-such-dbus.so.3");
    ADD_FAILURE() << "connected without the library";
  } catch (const bus_unavailable& e) {
    EXPECT_NE(std::string(e.what()).find("libcorvane-no-such-dbus.so.3"), std::string::npos) << e.what();
  }
  // A library that is not libdbus is no better.
  EXPECT_THROW(session_bus client(bus.address(), "libc.so.6"), bus_unavailable);
}

}  // namespace
