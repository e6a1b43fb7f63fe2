// Which sockets a bus address names, and the escaping that lets any path be
// written into one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/linux/bus_address.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

using platform::detail::bus_socket_address;
using platform::detail::escape_bus_address_value;
using platform::detail::parse_bus_address;
using platform::detail::session_bus_address;

namespace {

// The first field of bus_socket_address marks an abstract socket, as these two helpers show.
bus_socket_address path(const std::string& name) { return {false, name}; }
bus_socket_address abstract(const std::string& name) { return {true, name}; }

// Each table row lists the local sockets that parse_bus_address should return, in the order their
// entries appear in the ';'-separated address.
TEST(bus_address, entries_give_their_local_sockets_in_order) {
  struct address_case {
    const char* address;
    std::vector<bus_socket_address> sockets;
  };
  // Escapes decode in either case of hex; a bad or cut escape, an empty value, an entry naming
  // both path and abstract, or a key without '=' drops only that entry.
  const address_case cases[] = {
      {"unix:path=/run/user/1000/bus", {path("/run/user/1000/bus")}},
      {"unix:abstract=/tmp/dbus-XyZ,guid=0123456789abcdef", {abstract("/tmp/dbus-XyZ")}},
      {"unix:guid=00ff,path=/tmp/b", {path("/tmp/b")}},
      {"unix:path=/a;unix:abstract=b", {path("/a"), abstract("b")}},
      {"tcp:host=localhost,port=1234;unix:path=/x", {path("/x")}},
      {"nonce-tcp:host=h,port=1;launchd:env=X;autolaunch:;unix:path=/y", {path("/y")}},
      {"unix:path=/with%20space%3bsemi", {path("/with space;semi")}},
      {"unix:path=/%C3%A9t%c3%a9", {path("/\xC3\xA9t\xC3\xA9")}},
      {";;unix:path=/after-empty;", {path("/after-empty")}},
      // Listen-only and malformed entries are passed over.
      {"unix:tmpdir=/tmp;unix:path=/z", {path("/z")}},
      {"unix:runtime=yes;unix:dir=/d", {}},
      {"unix:path=/bad%zzescape;unix:path=/good", {path("/good")}},
      {"unix:path=/cut%2", {}},
      {"unix:path=/cut%", {}},
      {"unix:path=", {}},
      {"unix:path=/a,abstract=b", {}},
      {"unix:path/no-equals", {}},
      {"unix:=value", {}},
      {"unixpath=/x", {}},
      {"", {}},
  };
  // The address is streamed with each failure, so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(parse_bus_address(c.address), c.sockets) << c.address;
}

// Each name, once escaped and placed in an address, must parse back to exactly the same bytes.
TEST(bus_address, escaped_values_come_back_unchanged) {
  const std::string names[] = {
      "/run/user/1000/bus",
      "/tmp/a b;c,d=e%f",
      "/home/\xE8\xB3\x87\xE6\x96\x99/bus",
      std::string("/odd\x01\x7f\xff", 7),
  };
  for (const auto& name : names) {
    const std::string escaped = escape_bus_address_value(name);
    // The escaped text must hold none of the address separators, the blank, or the control and
    // high bytes used in the names.
    EXPECT_EQ(escaped.find_first_of(" ;,=\x01\x7f\xff"), std::string::npos) << escaped;
    EXPECT_EQ(parse_bus_address("unix:path=" + escaped), std::vector<bus_socket_address>{path(name)}) << escaped;
  }
  // Characters that need no escape stay as they are; a blank becomes %20.
  EXPECT_EQ(escape_bus_address_value("/run/user/0/bus"), "/run/user/0/bus");
  EXPECT_EQ(escape_bus_address_value("a b"), "a%20b");
}

// The environment is changed for this test's process only (each case runs
// in a process of its own).
TEST(bus_address, the_session_bus_is_a_local_socket_from_the_environment_or_the_runtime_folder) {
  // The false bus leaves a socket file named bus in its folder, standing in for a runtime folder.
  false_bus bus(false_bus::never_answers);  // a socket file named "bus", as a daemon leaves it
  const temp_dir& with_socket = bus.folder();
  // with_plain_file holds a regular file named bus, which must not count as a bus; empty holds
  // nothing at all.
  temp_dir with_plain_file, empty;
  write_bytes(with_plain_file.file("bus"), "");
  // The expected address for the runtime folder, escaped the same way the code under test must
  // escape it.
  const std::string runtime_bus = "unix:path=" + escape_bus_address_value(with_socket.file("bus"));
  struct environment_case {
    const char* given;
    std::string runtime;
    std::string address;
  };
  // A set, non-empty DBUS_SESSION_BUS_ADDRESS wins and is cut down to its local entries; an unset
  // or empty one falls back to a socket named bus in XDG_RUNTIME_DIR.
  const environment_case cases[] = {
      {"unix:path=/given", with_socket.path(), "unix:path=/given"},
      {"unix:path=/given%20here,guid=0a", "", "unix:path=/given%20here"},
      {"unix:abstract=/tmp/dbus-1;unix:path=/b", "", "unix:abstract=/tmp/dbus-1;unix:path=/b"},
      // What would start a bus or reach another machine is never passed on,
      // and the runtime folder is not looked at when the user named a bus.
      {"autolaunch:", with_socket.path(), ""},
      {"tcp:host=example.org,port=1;autolaunch:;unix:path=/local", "", "unix:path=/local"},
      {"unixexec:path=/bin/sh", "", ""},
      {nullptr, with_socket.path(), runtime_bus},
      {"", with_socket.path(), runtime_bus},
      {nullptr, with_plain_file.path(), ""},
      {nullptr, empty.path(), ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // A null given value means the variable is unset, which differs from the empty-string case.
    if (c.given)
      setenv("DBUS_SESSION_BUS_ADDRESS", c.given, 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.runtime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    // Both inputs are streamed with each failure, so a failing case can be told apart.
    EXPECT_EQ(session_bus_address(), c.address) << (c.given ? c.given : "(unset)") << " / " << c.runtime;
  }
}

}  // namespace
