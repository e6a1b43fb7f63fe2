#pragma once
// A small client of the user's session bus: enough to ask the bus daemon
// whether a name has an owner and to hear when an owner changes, without
// the weight of libdbus or GIO in the process.
#include <cstdint>
#include <string>

#include "platform/linux/bus_error.h"
#include "platform/linux/bus_message.h"

namespace platform::detail {

// The address of the user's session bus: DBUS_SESSION_BUS_ADDRESS, else
// unix:path=$XDG_RUNTIME_DIR/bus when that is a socket, else "". Never starts
// a bus.
std::string session_bus_address();

class session_bus {
 public:
  // Connects to the first entry of `address` that accepts a connection,
  // authenticates as our uid and says Hello. Throws bus_error with the reason.
  explicit session_bus(const std::string& address);
  ~session_bus();
  session_bus(const session_bus&) = delete;
  session_bus& operator=(const session_bus&) = delete;

  // Ask the bus daemon; an error reply or a silent bus throws bus_error.
  bool name_has_owner(const std::string& name);
  void add_match(const std::string& rule);

  // The connection's name on the bus, as Hello gave it.
  const std::string& unique_name() const { return unique_name_; }

  // For poll(). Signals that came while a method call waited for its reply
  // are already read, so call drain() after a method call too, not only when
  // the descriptor is readable.
  int fd() const { return fd_; }

  // Reads what has arrived (up to 4 MiB a call; more keeps the descriptor
  // readable), without blocking; returns whether a signal arrived since the
  // last call (the bus's notes about our own names do not count). Throws
  // bus_error when the bus closed the connection.
  bool drain();

 private:
  bus_message call(const bus_method_call& request);
  std::uint32_t next_serial();
  void send_all(const std::string& bytes, std::int64_t deadline_ms);
  // One read into the buffer: false when nothing was there. Waits up to the
  // deadline when `deadline_ms` is not negative.
  bool read_some(std::int64_t deadline_ms);
  std::string read_auth_line(std::int64_t deadline_ms);
  void authenticate();
  // Takes whole messages off the buffer, notes signals and refuses calls
  // to us; returns the reply to `serial` when one came (0: none wanted).
  bool take_messages(std::uint32_t serial, bus_message* reply);

  int fd_ = -1;
  std::uint32_t next_serial_ = 1;
  std::string incoming_;
  bool signal_seen_ = false;
  std::string unique_name_;
};

}  // namespace platform::detail
