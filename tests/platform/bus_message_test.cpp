// The bus's wire format, checked against libdbus: what we write it reads,
// what it writes (and hand-made big-endian messages) we read, and broken or
// oversized messages are refused without reading past their end.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/bus_message.h"
#include "platform/bus_wire.h"

using platform::detail::boolean_argument;
using platform::detail::bus_error;
using platform::detail::bus_message;
using platform::detail::bus_message_length;
using platform::detail::bus_message_limit;
using platform::detail::bus_method_call;
using platform::detail::leading_strings;
using platform::detail::marshal_method_call;
using platform::detail::parse_bus_message;
using platform_test::frame;
using platform_test::wire;

namespace {

// Lets unique_ptr release a libdbus message through dbus_message_unref.
struct message_deleter {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using message_ptr = std::unique_ptr<DBusMessage, message_deleter>;

// libdbus getters return null for an absent header field; the tests compare that as an empty
// string.
std::string text_or_empty(const char* text) { return text ? text : ""; }

// libdbus's reading of `bytes`, or null with its reason.
message_ptr demarshal(const std::string& bytes, std::string* why = nullptr) {
  // The DBusError is set up and always freed; the reason is copied out only on failure and only
  // when the caller asked for it.
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* message = dbus_message_demarshal(bytes.data(), static_cast<int>(bytes.size()), &error);
  if (!message && why) *why = text_or_empty(error.message);
  dbus_error_free(&error);
  return message_ptr(message);
}

// libdbus allocates the buffer; it is copied into a string and then freed with dbus_free.
std::string marshal(DBusMessage* message) {
  char* bytes = nullptr;
  int length = 0;
  if (!dbus_message_marshal(message, &bytes, &length)) throw std::runtime_error("libdbus could not marshal");
  std::string out(bytes, static_cast<std::size_t>(length));
  dbus_free(bytes);
  return out;
}

// Collects the leading string arguments and stops at the first argument of another type, the same
// reading that leading_strings gives on our side.
std::vector<std::string> string_arguments(DBusMessage* message) {
  std::vector<std::string> out;
  DBusMessageIter iter;
  // A message with no body gives an empty list.
  if (!dbus_message_iter_init(message, &iter)) return out;
  do {
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) break;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&iter, &text);
    out.emplace_back(text);
  } while (dbus_message_iter_next(&iter));
  return out;
}

void append_strings(DBusMessage* message, const std::vector<std::string>& texts) {
  DBusMessageIter iter;
  dbus_message_iter_init_append(message, &iter);
  for (const auto& text : texts) {
    const char* p = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &p);
  }
}

const std::string bus_name = "org.freedesktop.DBus";
const std::string bus_path = "/org/freedesktop/DBus";
const std::string watcher = "org.kde.StatusNotifierWatcher";

TEST(bus_message, libdbus_reads_our_method_calls_as_written) {
  // At 70000 bytes the rule is longer than 65535, so its length cannot fit in 16 bits.
  const std::string long_rule = "type='signal',arg0='" + std::string(70000, 'x') + "'";
  const bus_method_call calls[] = {
      {bus_name, bus_path, bus_name, "Hello", {}},
      {bus_name, bus_path, bus_name, "NameHasOwner", {watcher}},
      {bus_name, bus_path, bus_name, "AddMatch",
       {"type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + watcher + "'"}},
      {bus_name, bus_path, bus_name, "AddMatch", {long_rule}},
      // No destination or interface; texts of every length modulo 4 and UTF-8.
      {"", "/", "", "M", {"", "a", "ab", "abc", "\xE6\x9B\xB8\xE6\x9E\xB6"}},
      {":1.42", "/a/b_c/D9", "com.example.Face", "Do_it", {"tail"}},
  };
  // Serials vary from call to call: 1 gives 980, then 957463, and so on, so a mixed-up serial
  // would show.
  std::uint32_t serial = 1;
  for (const auto& call : calls) {
    serial = serial * 977 + 3;
    const std::string bytes = marshal_method_call(call, serial);
    std::string why;
    const message_ptr read = demarshal(bytes, &why);
    ASSERT_TRUE(read) << call.member << ": " << why;
    EXPECT_EQ(dbus_message_get_type(read.get()), DBUS_MESSAGE_TYPE_METHOD_CALL);
    EXPECT_EQ(dbus_message_get_serial(read.get()), serial);
    EXPECT_EQ(text_or_empty(dbus_message_get_destination(read.get())), call.destination);
    EXPECT_EQ(text_or_empty(dbus_message_get_path(read.get())), call.path);
    EXPECT_EQ(text_or_empty(dbus_message_get_interface(read.get())), call.interface);
    EXPECT_EQ(text_or_empty(dbus_message_get_member(read.get())), call.member);
    // Every argument is a string, so the signature is one 's' per argument, and empty for none.
    EXPECT_EQ(text_or_empty(dbus_message_get_signature(read.get())), std::string(call.arguments.size(), 's'));
    EXPECT_EQ(string_arguments(read.get()), call.arguments);
    // The no-reply flag must be clear, so the bus is expected to answer these calls.
    EXPECT_FALSE(dbus_message_get_no_reply(read.get()));

    // And our own reader agrees with it.
    const bus_message ours = parse_bus_message(bytes);
    EXPECT_EQ(ours.member, call.member);
    EXPECT_EQ(ours.serial, serial);
    EXPECT_EQ(leading_strings(ours), call.arguments);
  }
}

TEST(bus_message, texts_the_format_cannot_carry_are_refused_before_sending) {
  const bus_method_call good{bus_name, bus_path, bus_name, "NameHasOwner", {watcher}};
  struct refusal {
    const char* what;
    std::function<void(bus_method_call&)> spoil;
    // Every case uses serial 5 except the one that tests serial 0.
    std::uint32_t serial = 5;
  };
  const refusal cases[] = {
      {"NUL in an argument", [](bus_method_call& c) { c.arguments[0] = std::string("a\0b", 3); }},
      {"invalid UTF-8", [](bus_method_call& c) { c.arguments[0] = "\xC3\x28"; }},
      {"overlong UTF-8", [](bus_method_call& c) { c.arguments[0] = "\xC0\xAF"; }},
      {"UTF-16 surrogate", [](bus_method_call& c) { c.arguments[0] = "\xED\xA0\x80"; }},
      {"cut UTF-8", [](bus_method_call& c) { c.arguments[0] = "ok\xE6\x9B"; }},
      {"NUL in the member", [](bus_method_call& c) { c.member = std::string("Na\0me", 5); }},
      {"empty member", [](bus_method_call& c) { c.member.clear(); }},
      {"empty path", [](bus_method_call& c) { c.path.clear(); }},
      {"relative path", [](bus_method_call& c) { c.path = "org/x"; }},
      {"trailing slash", [](bus_method_call& c) { c.path = "/org/"; }},
      {"double slash", [](bus_method_call& c) { c.path = "/org//x"; }},
      {"dash in path", [](bus_method_call& c) { c.path = "/org/x-y"; }},
      {"too many arguments", [](bus_method_call& c) { c.arguments.assign(256, "a"); }},
      {"zero serial", [](bus_method_call&) {}, 0},
  };
  // The unspoiled call must pass, so each throw below is caused by its single change.
  EXPECT_NO_THROW(marshal_method_call(good, 5));
  for (const auto& c : cases) {
    // Each case spoils a fresh copy of the good call.
    bus_method_call call = good;
    c.spoil(call);
    EXPECT_THROW(marshal_method_call(call, c.serial), bus_error) << c.what;
  }
}

// Error replies must reach libdbus with their serial, reply serial, destination, error name and
// text as a single string argument.
TEST(bus_message, libdbus_reads_our_error_replies_as_written) {
  using platform::detail::bus_error_reply;
  using platform::detail::marshal_error_reply;
  // The cases include an empty destination, which reads back as absent, the largest reply serial,
  // and an empty text.
  const bus_error_reply replies[] = {
      {":1.9", 41, "org.freedesktop.DBus.Error.UnknownMethod", "this connection serves no methods"},
      {"", 0xFFFFFFFFu, "com.example.Error.Odd", ""},
      {":1.12", 3, "com.example.Error.Text", "\xE7\x84\xA1"},
  };
  std::uint32_t serial = 60;
  for (const auto& reply : replies) {
    const std::string bytes = marshal_error_reply(reply, ++serial);
    std::string why;
    const message_ptr read = demarshal(bytes, &why);
    ASSERT_TRUE(read) << reply.error_name << ": " << why;
    EXPECT_EQ(dbus_message_get_type(read.get()), DBUS_MESSAGE_TYPE_ERROR);
    EXPECT_EQ(dbus_message_get_serial(read.get()), serial);
    EXPECT_EQ(dbus_message_get_reply_serial(read.get()), reply.reply_serial);
    EXPECT_EQ(text_or_empty(dbus_message_get_destination(read.get())), reply.destination);
    EXPECT_EQ(text_or_empty(dbus_message_get_error_name(read.get())), reply.error_name);
    EXPECT_EQ(string_arguments(read.get()), std::vector<std::string>{reply.text});
  }
  // Refused: reply serial 0, an empty error name, invalid UTF-8 in the text, and a NUL inside the
  // destination.
  const bus_error_reply refused[] = {
      {":1.9", 0, "com.example.Error", ""},
      {":1.9", 5, "", ""},
      {":1.9", 5, "com.example.Error", "\xFF"},
      {std::string(":1\0.9", 5), 5, "com.example.Error", ""},
  };
  for (const auto& reply : refused) EXPECT_THROW(marshal_error_reply(reply, 1), bus_error) << reply.error_name;
}

// One expected reading of a message; when boolean is empty, boolean_argument must throw.
struct expected_message {
  int type;
  std::uint32_t serial;
  std::optional<std::uint32_t> reply_serial;
  std::string path, interface, member, error_name, destination, sender, signature;
  std::vector<std::string> strings;
  std::optional<bool> boolean;
};

void expect_read_as(const std::string& bytes, const expected_message& want, const std::string& label) {
  SCOPED_TRACE(label);
  const bus_message got = parse_bus_message(bytes);
  // The length worked out from the header must equal the size of the whole message.
  EXPECT_EQ(bus_message_length(bytes), bytes.size());
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(got.serial, want.serial);
  EXPECT_EQ(got.reply_serial, want.reply_serial);
  EXPECT_EQ(got.path, want.path);
  EXPECT_EQ(got.interface, want.interface);
  EXPECT_EQ(got.member, want.member);
  EXPECT_EQ(got.error_name, want.error_name);
  EXPECT_EQ(got.destination, want.destination);
  EXPECT_EQ(got.sender, want.sender);
  EXPECT_EQ(got.signature, want.signature);
  EXPECT_EQ(leading_strings(got), want.strings);
  if (want.boolean)
    EXPECT_EQ(boolean_argument(got), *want.boolean);
  else
    EXPECT_THROW(boolean_argument(got), bus_error);
}

// Builds a method return from the bus to ":1.3"; the caller owns the message.
DBusMessage* reply_to(std::uint32_t serial) {
  DBusMessage* m = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
  dbus_message_set_reply_serial(m, serial);
  dbus_message_set_destination(m, ":1.3");
  dbus_message_set_sender(m, "org.freedesktop.DBus");
  return m;
}

// libdbus builds each message, gets a fresh serial and marshals it; our parser must then read
// every header field and the leading strings.
TEST(bus_message, messages_libdbus_writes_are_read_field_by_field) {
  struct written_case {
    const char* label;
    std::function<DBusMessage*()> make;
    expected_message want;
  };
  // Returns a factory, so each case builds its own message when it runs.
  const auto with_boolean = [](bool value) {
    return [value] {
      DBusMessage* m = reply_to(77);
      dbus_bool_t b = value;
      dbus_message_append_args(m, DBUS_TYPE_BOOLEAN, &b, DBUS_TYPE_INVALID);
      return m;
    };
  };
  const written_case cases[] = {
      {"true", with_boolean(true), {2, 0, 77, "", "", "", "", ":1.3", bus_name, "b", {}, true}},
      {"false", with_boolean(false), {2, 0, 77, "", "", "", "", ":1.3", bus_name, "b", {}, false}},
      {"Hello's reply",
       [] {
         DBusMessage* m = reply_to(1);
         append_strings(m, {":1.3"});
         return m;
       },
       {2, 0, 1, "", "", "", "", ":1.3", bus_name, "s", {":1.3"}, {}}},
      {"an empty reply", [] { return reply_to(4); }, {2, 0, 4, "", "", "", "", ":1.3", bus_name, "", {}, {}}},
      {"an error",
       [] {
         DBusMessage* m = dbus_message_new(DBUS_MESSAGE_TYPE_ERROR);
         dbus_message_set_error_name(m, "org.freedesktop.DBus.Error.MatchRuleInvalid");
         dbus_message_set_reply_serial(m, 9);
         append_strings(m, {"Unknown key in match rule"});
         return m;
       },
       {3, 0, 9, "", "", "", "org.freedesktop.DBus.Error.MatchRuleInvalid", "", "", "s",
        {"Unknown key in match rule"}, {}}},
      {"an owner change",
       [] {
         DBusMessage* m = dbus_message_new_signal(bus_path.c_str(), bus_name.c_str(), "NameOwnerChanged");
         dbus_message_set_sender(m, bus_name.c_str());
         append_strings(m, {watcher, "", ":1.17"});
         return m;
       },
       {4, 0, {}, bus_path, bus_name, "NameOwnerChanged", "", "", bus_name, "sss", {watcher, "", ":1.17"}, {}}},
      {"a signal with containers after a string",
       [] {
         DBusMessage* m = dbus_message_new_signal("/x", "com.example.Face", "Changed");
         DBusMessageIter iter, dict, entry, variant, list;
         dbus_message_iter_init_append(m, &iter);
         const char* name = "first";
         dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &name);
         dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
         for (const char* key : {"a", "bb"}) {
           dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
           dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
           dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "x", &variant);
           dbus_int64_t big = -5;
           dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &big);
           dbus_message_iter_close_container(&entry, &variant);
           dbus_message_iter_close_container(&dict, &entry);
         }
         dbus_message_iter_close_container(&iter, &dict);
         dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &list);
         dbus_message_iter_close_container(&iter, &list);
         const char* last = "after";
         dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &last);
         return m;
       },
       {4, 0, {}, "/x", "com.example.Face", "Changed", "", "", "", "sa{sv}ass", {"first"}, {}}},
      {"a method call",
       [] {
         DBusMessage* m = dbus_message_new_method_call(watcher.c_str(), "/StatusNotifierWatcher", watcher.c_str(),
                                                       "RegisterStatusNotifierItem");
         append_strings(m, {":1.8"});
         return m;
       },
       {1, 0, {}, "/StatusNotifierWatcher", watcher, "RegisterStatusNotifierItem", "", watcher, "", "s", {":1.8"},
        {}}},
  };
  std::uint32_t serial = 100;
  for (const auto& c : cases) {
    message_ptr m(c.make());
    // Serials start at 101, one per case, and want.serial is then set to match.
    dbus_message_set_serial(m.get(), ++serial);
    expected_message want = c.want;
    want.serial = serial;
    expect_read_as(marshal(m.get()), want, c.label);
  }
}

// A big-endian owner change, with a header field of a kind we do not know
// (a struct of an array and a string) that must be stepped over.
std::string big_endian_owner_change() {
  // Big-endian signal with serial 0x01020304; fields 1, 2, 3, 7 and 8 are path, interface, member,
  // sender and signature.
  return frame(
      true, 4, 0x01020304,
      [](wire& w) {
        w.field(1, "o").str(bus_path);
        w.field(2, "s").str(bus_name);
        w.field(0x50, "(aus)");
        // The struct of an unknown field starts on an 8-byte boundary.
        w.pad(8);
        // Array length 12 covers three 32-bit values, and the string follows; the parser must step
        // over all of it.
        w.u32(12).u32(1).u32(2).u32(0x01000000).str("skipped");
        w.field(3, "s").str("NameOwnerChanged");
        w.field(7, "s").str(bus_name);
        w.field(8, "g").sig("sss");
      },
      [](wire& w) { w.str(watcher).str(":1.5").str(""); });
}

// A big-endian reply: field 5 holds the reply serial, 6 the destination, 8 the signature "b", and
// the body holds the 32-bit value 1, which is true.
std::string big_endian_boolean_reply() {
  return frame(
      true, 2, 0x00000102,
      [](wire& w) {
        w.field(5, "u").u32(0x0A0B0C0D);
        w.field(6, "s").str(":1.3");
        w.field(8, "g").sig("b");
      },
      [](wire& w) { w.u32(1); });
}

TEST(bus_message, big_endian_messages_read_the_same_as_libdbus_reads_them) {
  struct endian_case {
    const char* label;
    std::string bytes;
    expected_message want;
  };
  const endian_case cases[] = {
      {"owner change", big_endian_owner_change(),
       {4, 0x01020304, {}, bus_path, bus_name, "NameOwnerChanged", "", "", bus_name, "sss", {watcher, ":1.5", ""}, {}}},
      {"boolean reply", big_endian_boolean_reply(),
       {2, 0x102, 0x0A0B0C0D, "", "", "", "", ":1.3", "", "b", {}, true}},
  };
  for (const auto& c : cases) {
    std::string why;
    const message_ptr oracle = demarshal(c.bytes, &why);
    // libdbus first confirms that the hand-built bytes form a valid message, so a failure below
    // lies with our reader.
    ASSERT_TRUE(oracle) << c.label << ": the fixture itself is not a valid message: " << why;
    EXPECT_EQ(dbus_message_get_serial(oracle.get()), c.want.serial) << c.label;
    EXPECT_EQ(text_or_empty(dbus_message_get_member(oracle.get())), c.want.member) << c.label;
    EXPECT_EQ(text_or_empty(dbus_message_get_signature(oracle.get())), c.want.signature) << c.label;
    EXPECT_EQ(string_arguments(oracle.get()), c.want.strings) << c.label;
    expect_read_as(c.bytes, c.want, c.label);
    EXPECT_TRUE(parse_bus_message(c.bytes).big_endian);
  }
}

// Patches a 32-bit value at `at` in the message's own byte order; a first byte of 'B' means
// big-endian.
std::string with_u32(std::string bytes, std::size_t at, std::uint32_t value) {
  wire w{bytes[0] == 'B', std::move(bytes)};
  w.put_u32(at, value);
  return w.bytes;
}

std::string with_byte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// A little-endian message, a signal by default with serial 3, with path, interface and member
// fields and then whatever `more` adds.
std::string simple_fields_then(const std::function<void(wire&)>& more, const std::function<void(wire&)>& body,
                               std::uint8_t type = 4) {
  return frame(
      false, type, 3,
      [&](wire& w) {
        w.field(1, "o").str("/p");
        w.field(2, "s").str("a.b");
        w.field(3, "s").str("M");
        more(w);
      },
      body);
}

TEST(bus_message, broken_and_oversized_messages_are_refused) {
  // A well-formed call; every broken case below is made from it or built beside it.
  const std::string good = marshal_method_call({bus_name, bus_path, bus_name, "NameHasOwner", {watcher}}, 8);
  ASSERT_NO_THROW(parse_bus_message(good));

  // Every message cut short, at every length.
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_THROW(parse_bus_message(std::string_view(good).substr(0, length)), bus_error) << length;
  const std::string owner_change = big_endian_owner_change();
  for (std::size_t length = 0; length < owner_change.size(); ++length)
    EXPECT_THROW(parse_bus_message(std::string_view(owner_change).substr(0, length)), bus_error) << length;

  const auto nothing = [](wire&) {};
  // A variant holding a variant, one hundred deep, ending in a single byte.
  const std::string nested_variants = simple_fields_then(
      [](wire& w) {
        w.field(0x60, "v");
        for (int k = 0; k < 100; ++k) w.sig("v");
        w.sig("y").u8(1);
      },
      nothing);
  // Used to make a body length one byte short of the real body.
  const auto body_length = static_cast<std::uint32_t>(parse_bus_message(good).body.size());
  struct broken_case {
    const char* what;
    std::string bytes;
    // libdbus reads the first message of a stream and leaves what follows.
    bool libdbus_refuses = true;
  };
  // Offsets in good: byte 0 byte order, 1 type, 3 version, 4 body length, 8 serial, 12 field-array
  // length; the first field takes 4 bytes from 16, so the path's length sits at 20, its text at 24
  // and its NUL at 24 + bus_path.size().
  const broken_case cases[] = {
      {"one byte too many", good + '\0', false},
      {"unknown byte order", with_byte(good, 0, 'x')},
      {"protocol version 2", with_byte(good, 3, 2)},
      {"message type 0", with_byte(good, 1, 0)},
      {"serial 0", with_u32(good, 8, 0)},
      {"body length past the end", with_u32(good, 4, 0xFFFFFFF0u)},
      {"field array length past the end", with_u32(good, 12, 0x7FFFFFF0u)},
      {"body length one short", with_u32(good, 4, body_length - 1)},
      {"first text longer than its field", with_u32(good, 20, 0xFFFFFF00u)},
      {"text without its NUL", with_byte(good, 24 + bus_path.size(), 'x')},
      {"a method call without member", frame(false, 1, 3, [](wire& w) { w.field(1, "o").str("/p"); }, nothing)},
      {"a signal without interface",
       frame(false, 4, 3, [](wire& w) { w.field(1, "o").str("/p").field(3, "s").str("M"); }, nothing)},
      {"an error without reply serial",
       frame(false, 3, 3, [](wire& w) { w.field(4, "s").str("e.E"); }, nothing)},
      {"a reply without reply serial", frame(false, 2, 3, [](wire& w) { w.field(6, "s").str(":1.1"); }, nothing)},
      {"a known field of the wrong type",
       frame(false, 2, 3, [](wire& w) { w.field(5, "s").str("7"); }, nothing)},
      {"unknown type in a field's signature",
       simple_fields_then([](wire& w) { w.field(0x61, "Z").u32(0); }, nothing)},
      {"a field signature of two types",
       simple_fields_then([](wire& w) { w.field(0x61, "uu").u32(0).u32(0); }, nothing)},
      {"an empty struct", simple_fields_then([](wire& w) { w.field(0x61, "()"); }, nothing)},
      {"a struct never closed", simple_fields_then([](wire& w) { w.field(0x61, "(u").u32(0); }, nothing)},
      {"variants nested without end", nested_variants},
      {"arrays nested without end",
       simple_fields_then([](wire& w) { w.field(0x61, std::string(200, 'a') + "y").u32(0); }, nothing)},
      {"an array ending inside an element",
       simple_fields_then([](wire& w) { w.field(0x61, "au").u32(6).u32(1).u32(2); }, nothing)},
      {"an array over the size limit",
       simple_fields_then([](wire& w) { w.field(0x61, "ay").u32(0x04000001u); }, nothing)},
      {"a body shorter than its signature",
       simple_fields_then([](wire& w) { w.field(8, "g").sig("ss"); }, [](wire& w) { w.str("only one"); })},
      {"a body longer than its signature",
       simple_fields_then([](wire& w) { w.field(8, "g").sig("s"); }, [](wire& w) { w.str("one").str("two"); })},
      {"a body without a signature", simple_fields_then(nothing, [](wire& w) { w.u32(1); })},
      {"a body text claiming 1000 bytes",
       simple_fields_then([](wire& w) { w.field(8, "g").sig("s"); }, [](wire& w) { w.u32(1000).u8('x').u8(0); })},
  };
  for (const auto& c : cases) {
    // A trailing byte is refused by our parser, which must read exactly one whole message, while
    // libdbus reads the first message and leaves the rest.
    EXPECT_THROW(parse_bus_message(c.bytes), bus_error) << c.what;
    // libdbus agrees that these are no messages.
    if (c.libdbus_refuses) EXPECT_FALSE(demarshal(c.bytes)) << c.what;
  }
}

// The length follows from the first 16 bytes: 16 plus the field-array length rounded up to 8 plus
// the body; 1 field byte and a body of 4 give 16 + 8 + 4 = 28.
TEST(bus_message, the_length_is_known_from_the_start_and_capped) {
  const auto start = [](bool big, std::uint32_t body, std::uint32_t fields) {
    wire w{big, {}};
    // Byte order, type 4, flags 0, version 1, body length, serial 1, field-array length.
    w.u8(big ? 'B' : 'l').u8(4).u8(0).u8(1).u32(body).u32(1).u32(fields);
    return w.bytes;
  };
  struct length_case {
    std::string start;
    std::optional<std::size_t> length;
  };
  // Fields 9 round up to 16, giving 32 + 0x100; a body of limit - 24 with one field byte gives
  // exactly the limit, while limit - 16 with one field byte is 8 over and throws, and 15 bytes are
  // too few to know.
  const length_case cases[] = {
      {start(false, 0, 0), 16},
      {start(true, 0, 0), 16},
      {start(false, 4, 1), 28},
      {start(true, 0x0100, 0x0009), 32 + 0x100},
      {start(false, static_cast<std::uint32_t>(bus_message_limit - 16), 0), bus_message_limit},
      {start(true, static_cast<std::uint32_t>(bus_message_limit - 16 - 8), 1), bus_message_limit},
      {start(false, static_cast<std::uint32_t>(bus_message_limit - 16 + 1), 0), {}},
      {start(true, static_cast<std::uint32_t>(bus_message_limit - 16), 1), {}},
      {start(false, 0xFFFFFFFFu, 0xFFFFFFFFu), {}},
      {start(false, 0, 0x04000001u), {}},
      {start(false, 0, 0).substr(0, 15), {}},
  };
  for (const auto& c : cases) {
    if (c.length)
      EXPECT_EQ(bus_message_length(c.start), *c.length);
    else
      EXPECT_THROW(bus_message_length(c.start), bus_error);
  }
}

// A boolean on the wire is 32 bits, and only 0 and 1 are valid; 2 must throw.
TEST(bus_message, a_boolean_must_be_zero_or_one) {
  const auto reply = [](std::uint32_t value) {
    // A reply with reply serial 1 and signature "b", whose body is only the given value.
    return parse_bus_message(
        frame(false, 2, 3, [](wire& w) { w.field(5, "u").u32(1).field(8, "g").sig("b"); },
              [value](wire& w) { w.u32(value); }));
  };
  EXPECT_FALSE(boolean_argument(reply(0)));
  EXPECT_TRUE(boolean_argument(reply(1)));
  EXPECT_THROW(boolean_argument(reply(2)), bus_error);
}

}  // namespace
