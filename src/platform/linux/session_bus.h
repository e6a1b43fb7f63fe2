#pragma once
// The user's session bus through libdbus, which is loaded when the first
// connection is made, so a run that never looks for a StatusNotifier watcher
// never maps it. Enough to ask whether a name has an owner and to hear when
// that changes.
#include <memory>
#include <stdexcept>
#include <string>

namespace platform::detail {

// No bus to talk to: libdbus is missing, nothing listens at the address, the
// bus did not answer in time or went away. The reason is in what().
class bus_unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* dbus_library_file = "libdbus-1.so.3";

class session_bus {
 public:
  // Connects to `address` (give it one of local sockets only, as
  // session_bus_address makes it, so that libdbus never starts a bus) and
  // registers with the bus. A peer that does not take us on within a few
  // seconds is no bus. Throws bus_unavailable.
  explicit session_bus(const std::string& address, const char* library = dbus_library_file);
  ~session_bus();
  session_bus(const session_bus&) = delete;
  session_bus& operator=(const session_bus&) = delete;

  // Throws bus_unavailable. Each call is bounded by libdbus's reply time-out.
  bool name_has_owner(const std::string& name);
  // From now on an owner change of `name` makes drain() return true.
  void watch_owner(const std::string& name);

  // For poll(). Notices that came while a call waited for its reply are
  // already read, so call drain() after a call too, not only when the
  // descriptor is readable.
  int fd() const;

  // Takes in what has arrived without blocking and answers calls made to
  // us; returns whether an owner change was heard since the last call.
  // Throws bus_unavailable once the bus has closed the connection.
  bool drain();

  struct connection;

 private:
  std::unique_ptr<connection> connection_;
};

}  // namespace platform::detail
