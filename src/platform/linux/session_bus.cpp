#include "platform/linux/session_bus.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <chrono>

namespace platform::detail {
namespace {

// A bus takes a client on at once; a peer that has not done so by then is
// not going to.
constexpr auto handshake_wait = std::chrono::seconds(5);

// libdbus as loaded by name: only its headers are compiled in, so the
// program does not depend on the library to start.
struct dbus_functions {
  decltype(&dbus_error_init) error_init;
  decltype(&dbus_error_free) error_free;
  decltype(&dbus_connection_open_private) open_private;
  decltype(&dbus_connection_set_exit_on_disconnect) set_exit_on_disconnect;
  decltype(&dbus_connection_read_write) read_write;
  decltype(&dbus_connection_get_is_authenticated) is_authenticated;
  decltype(&dbus_connection_get_is_connected) is_connected;
  decltype(&dbus_connection_get_unix_fd) unix_fd;
  decltype(&dbus_connection_add_filter) add_filter;
  decltype(&dbus_connection_dispatch) dispatch;
  decltype(&dbus_connection_close) close;
  decltype(&dbus_connection_unref) unref;
  decltype(&dbus_bus_register) bus_register;
  decltype(&dbus_bus_name_has_owner) name_has_owner;
  decltype(&dbus_bus_add_match) add_match;
  decltype(&dbus_message_is_signal) is_signal;
};

template <typename F>
void look_up(void* library, const char* file, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) throw bus_unavailable(std::string(file) + " has no " + name);
}

// The library stays loaded for the life of the process: libdbus keeps
// process-wide state and is not made to be unloaded.
dbus_functions load_dbus(const char* file) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    throw bus_unavailable(why ? why : std::string("cannot load ") + file);
  }
  dbus_functions f{};
  look_up(library, file, "dbus_error_init", f.error_init);
  look_up(library, file, "dbus_error_free", f.error_free);
  look_up(library, file, "dbus_connection_open_private", f.open_private);
  look_up(library, file, "dbus_connection_set_exit_on_disconnect", f.set_exit_on_disconnect);
  look_up(library, file, "dbus_connection_read_write", f.read_write);
  look_up(library, file, "dbus_connection_get_is_authenticated", f.is_authenticated);
  look_up(library, file, "dbus_connection_get_is_connected", f.is_connected);
  look_up(library, file, "dbus_connection_get_unix_fd", f.unix_fd);
  look_up(library, file, "dbus_connection_add_filter", f.add_filter);
  look_up(library, file, "dbus_connection_dispatch", f.dispatch);
  look_up(library, file, "dbus_connection_close", f.close);
  look_up(library, file, "dbus_connection_unref", f.unref);
  look_up(library, file, "dbus_bus_register", f.bus_register);
  look_up(library, file, "dbus_bus_name_has_owner", f.name_has_owner);
  look_up(library, file, "dbus_bus_add_match", f.add_match);
  look_up(library, file, "dbus_message_is_signal", f.is_signal);
  return f;
}

// A DBusError that frees itself, and the reason it holds.
class bus_error_text {
 public:
  explicit bus_error_text(const dbus_functions& f) : f_(f) { f_.error_init(&error_); }
  ~bus_error_text() { f_.error_free(&error_); }
  DBusError* get() { return &error_; }
  std::string reason(const std::string& otherwise) const {
    return error_.message ? std::string(error_.message) : otherwise;
  }

 private:
  const dbus_functions& f_;
  DBusError error_;
};

}  // namespace

struct session_bus::connection {
  dbus_functions f;
  DBusConnection* bus = nullptr;
  bool owner_changed = false;

  ~connection() {
    if (!bus) return;
    // A private connection is closed before its last reference goes.
    f.close(bus);
    f.unref(bus);
  }

  void check_connected() const {
    if (!f.is_connected(bus)) throw bus_unavailable("the session bus closed the connection");
  }

  static DBusHandlerResult note_owner_change(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<connection*>(data);
    if (self->f.is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) self->owner_changed = true;
    // Left to libdbus, which answers calls made to us with an error.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
};

session_bus::session_bus(const std::string& address, const char* library)
    : connection_(std::make_unique<connection>()) {
  connection& c = *connection_;
  c.f = load_dbus(library);
  if (address.empty()) throw bus_unavailable("no session bus address");
  {
    bus_error_text error(c.f);
    c.bus = c.f.open_private(address.c_str(), error.get());
    if (!c.bus) throw bus_unavailable(error.reason("cannot connect to " + address));
  }
  c.f.set_exit_on_disconnect(c.bus, FALSE);

  // libdbus would wait for the handshake as long as for any reply; a peer
  // that accepts and never answers is given up here much sooner.
  const auto deadline = std::chrono::steady_clock::now() + handshake_wait;
  while (!c.f.is_authenticated(c.bus)) {
    c.check_connected();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) throw bus_unavailable("the session bus at " + address + " does not answer");
    c.f.read_write(c.bus, static_cast<int>(left));
  }

  bus_error_text error(c.f);
  if (!c.f.bus_register(c.bus, error.get()))
    throw bus_unavailable(error.reason("the session bus did not take us on"));
  if (!c.f.add_filter(c.bus, &connection::note_owner_change, &c, nullptr))
    throw bus_unavailable("out of memory");
}

session_bus::~session_bus() = default;

bool session_bus::name_has_owner(const std::string& name) {
  connection& c = *connection_;
  bus_error_text error(c.f);
  const bool owned = c.f.name_has_owner(c.bus, name.c_str(), error.get());
  if (error.get()->name) throw bus_unavailable(error.reason("the session bus did not answer"));
  return owned;
}

void session_bus::watch_owner(const std::string& name) {
  connection& c = *connection_;
  const std::string rule = "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
                           "',member='NameOwnerChanged',arg0='" + name + "'";
  bus_error_text error(c.f);
  c.f.add_match(c.bus, rule.c_str(), error.get());
  if (error.get()->name) throw bus_unavailable(error.reason("the session bus refused to tell of owner changes"));
}

int session_bus::fd() const {
  int fd = -1;
  return connection_->f.unix_fd(connection_->bus, &fd) ? fd : -1;
}

bool session_bus::drain() {
  connection& c = *connection_;
  c.f.read_write(c.bus, 0);
  while (c.f.dispatch(c.bus) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  // Sends the answers that dispatching queued.
  c.f.read_write(c.bus, 0);
  c.check_connected();
  const bool changed = c.owner_changed;
  c.owner_changed = false;
  return changed;
}

}  // namespace platform::detail
