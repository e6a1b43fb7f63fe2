#pragma once
// Bus addresses as the environment gives them: entries split on ';', each
// "transport:key=value,…" with %-escaped values. Only local sockets are of
// use to us; everything else is skipped, so that connecting never starts a
// bus (autolaunch:) or reaches another machine.
#include <string>
#include <vector>

namespace platform::detail {

struct bus_socket_address {
  bool abstract = false;  // a name in the abstract namespace, not a file
  std::string name;       // unescaped
  bool operator==(const bus_socket_address&) const = default;
};

// The unix:path= and unix:abstract= entries of `address`, in order. Entries of
// other transports, listen-only ones (dir=, tmpdir=, runtime=), malformed
// ones and those with a bad escape are left out.
std::vector<bus_socket_address> parse_bus_address(const std::string& address);

// `value` escaped for an address: bytes outside [-0-9A-Za-z_/.\*] as %xx.
std::string escape_bus_address_value(const std::string& value);

// The sockets written back as one address, in order.
std::string bus_address_of(const std::vector<bus_socket_address>& sockets);

// The user's session bus as an address of local sockets only: the socket
// entries of DBUS_SESSION_BUS_ADDRESS when it is set, else
// unix:path=$XDG_RUNTIME_DIR/bus when that is a socket, else "".
std::string session_bus_address();

}  // namespace platform::detail
