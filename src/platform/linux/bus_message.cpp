/*
 * Encodes and decodes session-bus messages. marshal_method_call and marshal_error_reply check
 * their texts and give marshal a callback that writes the header fields. marshal writes the fixed
 * prefix and a body of string arguments, then patches both lengths; writer always emits
 * little-endian. For reading, bus_message_length tells from the prefix how many bytes make a whole
 * message. parse_bus_message then walks those bytes with reader, skip_value and skip_type,
 * requires the fields each message type needs and checks that the body matches its signature
 * exactly. boolean_argument and leading_strings read values out of a parsed body.
 */
#include "platform/linux/bus_message.h"

namespace platform::detail {
namespace {

// 64 MiB: the largest array or header-field length accepted when reading, and the longest text
// accepted for sending.
constexpr std::size_t array_limit = std::size_t{64} << 20;
// Containers nest at most 32 deep in arrays plus 32 in structs; a variant
// restarts neither, so a bound on the whole walk keeps a crafted message from
// recursing without end.
constexpr int depth_limit = 64;

// The codes the format gives each header field; parse_bus_message checks the type of each one
// listed here and skips any other code.
enum field_code : std::uint8_t {
  field_path = 1,
  field_interface = 2,
  field_member = 3,
  field_error_name = 4,
  field_reply_serial = 5,
  field_destination = 6,
  field_sender = 7,
  field_signature = 8,
  field_unix_fds = 9,
};

[[noreturn]] void refuse(const char* why) { throw bus_error(std::string("malformed bus message: ") + why); }

// Assembles four bytes in the message's byte order. The bytes 01 00 00 00 give 1 when
// little-endian and 0x01000000 when big-endian. The caller must make sure at + 4 lies within
// bytes.
std::uint32_t load_u32(std::string_view bytes, std::size_t at, bool big_endian) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[at + (big_endian ? k : 3 - k)]);
    value = (value << 8) | byte;
  }
  return value;
}

// Rounds up to a multiple of `to`: align_up(5, 4) is 8, and an already aligned 8 stays 8.
std::size_t align_up(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

// The alignment of a value whose type begins with `type`. An array needs this for its first
// element even when it has none, because the padding before the elements is not counted in the
// array length.
std::size_t alignment_of(char type) {
  switch (type) {
    case 'y': case 'g': case 'v': return 1;
    case 'n': case 'q': return 2;
    case 'b': case 'i': case 'u': case 'h': case 's': case 'o': case 'a': return 4;
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: refuse("unknown type in a signature");
  }
}

// Reads values from `data`, whose first byte sits at an 8-aligned offset of
// the message, so alignment can be counted from it.
class reader {
 public:
  reader(std::string_view data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ == data_.size(); }

  // Alignment is counted from the start of data_; padding that would run past the data refuses the
  // message.
  void align(std::size_t to) {
    const std::size_t target = align_up(pos_, to);
    need(target - pos_);
    pos_ = target;
  }
  void skip(std::size_t n) {
    need(n);
    pos_ += n;
  }
  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(data_[pos_++]);
  }
  std::uint32_t u32() {
    align(4);
    need(4);
    const std::uint32_t value = load_u32(data_, pos_, big_endian_);
    pos_ += 4;
    return value;
  }
  std::string_view string() { return text(u32()); }
  // A signature's length is a single byte, so it needs no alignment, while a string's length is a
  // 4-aligned u32.
  std::string_view signature() { return text(byte()); }

 private:
  // pos_ never exceeds data_.size(), so the subtraction cannot wrap, and a huge n is refused
  // instead of overflowing pos_ + n.
  void need(std::size_t n) const {
    if (n > data_.size() - pos_) refuse("cut short");
  }
  // The text must be followed by its NUL inside the data and may hold no NUL of its own.
  std::string_view text(std::size_t length) {
    need(length);
    need(length + 1);
    const std::string_view value = data_.substr(pos_, length);
    if (data_[pos_ + length] != '\0') refuse("a text without its terminator");
    if (value.find('\0') != std::string_view::npos) refuse("a text with a NUL inside");
    pos_ += length + 1;
    return value;
  }

  std::string_view data_;
  bool big_endian_;
  std::size_t pos_ = 0;
};

void check_depth(int depth) {
  if (depth > depth_limit) refuse("nested too deep");
}

// Steps over one complete type of `sig` at `i`, with no data: for empty arrays.
void skip_type(std::string_view sig, std::size_t& i, int depth) {
  check_depth(depth);
  if (i >= sig.size()) refuse("a signature cut short");
  const char c = sig[i++];
  switch (c) {
    case 'y': case 'b': case 'n': case 'q': case 'i': case 'u': case 'x': case 't': case 'd':
    case 's': case 'o': case 'g': case 'v': case 'h':
      return;
    case 'a':
      // An array of arrays has its element type checked too, one level deeper.
      skip_type(sig, i, depth + 1);
      return;
    case '(': case '{': {
      const char close = c == '(' ? ')' : '}';
      // A struct or dict entry with no member type, as in "()", is refused before any member is
      // looked for.
      if (i < sig.size() && sig[i] == close) refuse("an empty struct");
      while (true) {
        if (i >= sig.size()) refuse("a signature cut short");
        if (sig[i] == close) {
          ++i;
          return;
        }
        skip_type(sig, i, depth + 1);
      }
    }
    default:
      refuse("unknown type in a signature");
  }
}

// Steps over one value of the complete type of `sig` at `i`.
void skip_value(reader& in, std::string_view sig, std::size_t& i, int depth) {
  check_depth(depth);
  if (i >= sig.size()) refuse("a signature cut short");
  const char c = sig[i++];
  switch (c) {
    case 'y':
      in.skip(1);
      return;
    case 'n': case 'q':
      in.align(2);
      in.skip(2);
      return;
    case 'b': case 'i': case 'u': case 'h':
      in.align(4);
      in.skip(4);
      return;
    case 'x': case 't': case 'd':
      in.align(8);
      in.skip(8);
      return;
    case 's': case 'o':
      in.string();
      return;
    case 'g':
      in.signature();
      return;
    // A variant carries its own signature, which must hold exactly one complete type, so "ii"
    // inside a variant is refused.
    case 'v': {
      const std::string_view inner = in.signature();
      std::size_t j = 0;
      skip_value(in, inner, j, depth + 1);
      if (j != inner.size()) refuse("a variant of more than one type");
      return;
    }
    case 'a': {
      // The length counts element bytes only, starting after the padding to the element type's
      // alignment; for "ai" with length 8 the loop reads two 4-byte ints.
      const std::uint32_t length = in.u32();
      if (length > array_limit) refuse("an array over the size limit");
      if (i >= sig.size()) refuse("a signature cut short");
      in.align(alignment_of(sig[i]));
      const std::size_t end = in.pos() + length;
      // With no elements, the element type is still walked in the signature, so i moves past it
      // and a malformed type is still refused.
      if (length == 0) {
        skip_type(sig, i, depth + 1);
        return;
      }
      std::size_t after = i;
      // Each element starts from the same signature position; `after` keeps where the element type
      // ends, as found by the last element read.
      while (in.pos() < end) {
        after = i;
        skip_value(in, sig, after, depth + 1);
      }
      // An element that runs over `end`, such as a string whose length crosses it, leaves pos past
      // end and is refused.
      if (in.pos() != end) refuse("an array whose length ends inside an element");
      i = after;
      return;
    }
    case '(': case '{': {
      const char close = c == '(' ? ')' : '}';
      // Struct and dict-entry values always start on an 8-byte boundary.
      in.align(8);
      if (i < sig.size() && sig[i] == close) refuse("an empty struct");
      while (true) {
        if (i >= sig.size()) refuse("a signature cut short");
        if (sig[i] == close) {
          ++i;
          return;
        }
        skip_value(in, sig, i, depth + 1);
      }
    }
    default:
      refuse("unknown type in a signature");
  }
}

// The header field's value, which must be of `type`.
std::string text_field(reader& in, std::string_view sig, char type) {
  // Only a one-letter signature of exactly the expected type is accepted, so a path field sent as
  // "s" is refused.
  if (sig.size() != 1 || sig[0] != type) refuse("a header field of the wrong type");
  return std::string(type == 'g' ? in.signature() : in.string());
}

// --- writing ---

bool valid_utf8(std::string_view text) {
  // Strict UTF-8. The lead bytes C0, C1 and F5 to FF are refused outright. After decoding,
  // overlong three- and four-byte forms, surrogates and values past U+10FFFF are refused too. For
  // example, C3 A9 decodes to 0xE9 and is accepted.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int more;
    std::uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    // The lead byte needs `more` continuation bytes after it, so the bytes left from i must number
    // more than `more`.
    if (text.size() - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (more == 2 && code < 0x800) || (more == 3 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// An object path is "/" alone, or '/'-separated non-empty elements of ASCII letters, digits and
// '_' with no trailing slash: "/a/b_1" passes, while "/a//b" and "/a/" do not.
bool valid_object_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  char previous = '/';
  for (std::size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/') {
      if (previous == '/') return false;
    } else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
    previous = c;
  }
  return true;
}

// Builds a message in little-endian order. pad counts alignment from the first byte of `bytes`,
// which is the message's first byte, so its offsets match the ones a reader sees.
class writer {
 public:
  std::string bytes;

  void pad(std::size_t to) { bytes.resize(align_up(bytes.size(), to), '\0'); }
  void byte(std::uint8_t value) { bytes += static_cast<char>(value); }
  void u32(std::uint32_t value) {
    pad(4);
    for (int k = 0; k < 4; ++k) byte(static_cast<std::uint8_t>(value >> (8 * k)));
  }
  // Patches a length that was written earlier, in the same little-endian order as u32.
  void put_u32_at(std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
  }
  void string(std::string_view text) {
    u32(static_cast<std::uint32_t>(text.size()));
    bytes.append(text);
    byte(0);
  }
  void signature(std::string_view text) {
    byte(static_cast<std::uint8_t>(text.size()));
    bytes.append(text);
    byte(0);
  }
  // Each header field is a struct of a code byte and a variant, so it starts on an 8-byte
  // boundary; the variant's one-letter signature names the value's type.
  void field_u32(field_code code, std::uint32_t value) {
    pad(8);
    byte(code);
    signature("u");
    u32(value);
  }
  void field(field_code code, char type, std::string_view value) {
    pad(8);
    byte(code);
    signature(std::string_view(&type, 1));
    if (type == 'g')
      signature(value);
    else
      string(value);
  }
};

// The same rules apply to every text sent: no NUL, valid UTF-8, and at most array_limit bytes.
void check_text(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos || !valid_utf8(text) || text.size() > array_limit)
    throw bus_error(std::string("cannot send ") + what + ": not a valid text");
}

}  // namespace

namespace {

// The message around the header fields that `fields` writes and a body of
// string arguments.
template <typename Fields>
std::string marshal(bus_message_type type, std::uint32_t serial, const std::vector<std::string>& arguments,
                    Fields fields) {
  // Serial 0 is refused here, just as parse_bus_message refuses it when reading.
  if (serial == 0) throw bus_error("a message needs a non-zero serial");
  for (const auto& argument : arguments) check_text(argument, "an argument");
  // The body's signature is one 's' per argument, and a signature's length must fit in its single
  // length byte.
  if (arguments.size() > 255) throw bus_error("too many arguments for one signature");
  writer out;
  out.byte('l');
  out.byte(static_cast<std::uint8_t>(type));
  out.byte(0);  // flags: a reply is wanted
  out.byte(1);  // protocol version
  out.u32(0);   // body length, filled in below
  out.u32(serial);
  out.u32(0);  // header field array length, filled in below
  fields(out);
  if (!arguments.empty()) out.field(field_signature, 'g', std::string(arguments.size(), 's'));
  // The field array length stops at the last field, before the padding to 8 that comes ahead of
  // the body; that padding is written next.
  out.put_u32_at(12, static_cast<std::uint32_t>(out.bytes.size() - bus_message_prefix));
  out.pad(8);
  const std::size_t body_start = out.bytes.size();
  for (const auto& argument : arguments) out.string(argument);
  // The limit is checked on the finished bytes, before the body length is patched in.
  if (out.bytes.size() > bus_message_limit) throw bus_error("the message is over the size limit");
  out.put_u32_at(4, static_cast<std::uint32_t>(out.bytes.size() - body_start));
  return std::move(out.bytes);
}

}  // namespace

std::string marshal_method_call(const bus_method_call& call, std::uint32_t serial) {
  if (!valid_object_path(call.path)) throw bus_error("cannot send to object path '" + call.path + "'");
  if (call.member.empty()) throw bus_error("a method call needs a member name");
  check_text(call.destination, "the destination");
  check_text(call.interface, "the interface");
  check_text(call.member, "the member");
  return marshal(bus_message_type::method_call, serial, call.arguments, [&](writer& out) {
    out.field(field_path, 'o', call.path);
    if (!call.destination.empty()) out.field(field_destination, 's', call.destination);
    if (!call.interface.empty()) out.field(field_interface, 's', call.interface);
    out.field(field_member, 's', call.member);
  });
}

std::string marshal_error_reply(const bus_error_reply& reply, std::uint32_t serial) {
  if (reply.reply_serial == 0) throw bus_error("an error reply needs the serial it answers");
  if (reply.error_name.empty()) throw bus_error("an error reply needs an error name");
  check_text(reply.destination, "the destination");
  check_text(reply.error_name, "the error name");
  return marshal(bus_message_type::error, serial, {reply.text}, [&](writer& out) {
    out.field_u32(field_reply_serial, reply.reply_serial);
    if (!reply.destination.empty()) out.field(field_destination, 's', reply.destination);
    out.field(field_error_name, 's', reply.error_name);
  });
}

// Only the fixed prefix is needed, so a reader can learn from it how many bytes to wait for. The
// sum is taken in 64 bits. For example, a field array ending at byte 125 is padded to 128, and a
// 20-byte body then makes the whole message 148 bytes.
std::size_t bus_message_length(std::string_view start) {
  if (start.size() < bus_message_prefix) refuse("cut short");
  if (start[0] != 'l' && start[0] != 'B') refuse("unknown byte order");
  if (start[3] != 1) refuse("unknown protocol version");
  const bool big_endian = start[0] == 'B';
  const std::uint64_t body = load_u32(start, 4, big_endian);
  const std::uint64_t fields = load_u32(start, 12, big_endian);
  if (fields > array_limit) refuse("header fields over the size limit");
  const std::uint64_t total = align_up(bus_message_prefix + fields, 8) + body;
  if (total > bus_message_limit) refuse("over the size limit");
  return static_cast<std::size_t>(total);
}

bus_message parse_bus_message(std::string_view bytes) {
  const std::size_t length = bus_message_length(bytes);
  // The bytes must be exactly one message, neither less nor more.
  if (bytes.size() < length) refuse("cut short");
  if (bytes.size() > length) refuse("longer than its header says");

  bus_message message;
  message.big_endian = bytes[0] == 'B';
  message.type = static_cast<std::uint8_t>(bytes[1]);
  message.flags = static_cast<std::uint8_t>(bytes[2]);
  message.serial = load_u32(bytes, 8, message.big_endian);
  if (message.serial == 0) refuse("a zero serial");
  if (message.type == 0) refuse("message type 0");

  // fields_end cannot lie past the bytes, since bus_message_length already counted it within the
  // length checked above.
  const std::size_t fields_end = bus_message_prefix + load_u32(bytes, 12, message.big_endian);
  // The reader ends with the field array, so no field can reach past it.
  reader in(bytes.substr(0, fields_end), message.big_endian);
  in.skip(bus_message_prefix);
  while (!in.at_end()) {
    // Every field starts on an 8-byte boundary; if the padding or the field would run past the
    // field array, reader refuses the message.
    in.align(8);
    const std::uint8_t code = in.byte();
    const std::string_view sig = in.signature();
    // A field that appears twice keeps its last value.
    switch (code) {
      case field_path: message.path = text_field(in, sig, 'o'); break;
      case field_interface: message.interface = text_field(in, sig, 's'); break;
      case field_member: message.member = text_field(in, sig, 's'); break;
      case field_error_name: message.error_name = text_field(in, sig, 's'); break;
      case field_destination: message.destination = text_field(in, sig, 's'); break;
      case field_sender: message.sender = text_field(in, sig, 's'); break;
      case field_signature: message.signature = text_field(in, sig, 'g'); break;
      // The unix-fds field is checked for its type, but its value is not kept.
      case field_reply_serial:
      case field_unix_fds: {
        if (sig != "u") refuse("a header field of the wrong type");
        const std::uint32_t value = in.u32();
        if (code == field_reply_serial) message.reply_serial = value;
        break;
      }
      default: {
        // Fields added to the format later are skipped, as it asks.
        std::size_t i = 0;
        skip_value(in, sig, i, 0);
        if (i != sig.size()) refuse("a header field of more than one type");
      }
    }
  }

  // Each known message type must carry the fields it needs; other type numbers pass unchecked.
  switch (message.type) {
    case static_cast<std::uint8_t>(bus_message_type::method_call):
      if (message.path.empty() || message.member.empty()) refuse("a method call without path or member");
      break;
    case static_cast<std::uint8_t>(bus_message_type::method_return):
      if (!message.reply_serial) refuse("a reply without the serial it answers");
      break;
    case static_cast<std::uint8_t>(bus_message_type::error):
      if (!message.reply_serial || message.error_name.empty()) refuse("an error without name or reply serial");
      break;
    case static_cast<std::uint8_t>(bus_message_type::signal):
      if (message.path.empty() || message.interface.empty() || message.member.empty())
        refuse("a signal without path, interface or member");
      break;
    default:
      break;
  }

  // The body starts at the field array's end padded to 8, which bus_message_length already
  // counted, so this substring lies within the bytes.
  message.body = std::string(bytes.substr(align_up(fields_end, 8)));
  // The body must hold exactly what its signature says.
  reader body(message.body, message.big_endian);
  // An empty signature ends the loop at once, so a message without a signature must have an empty
  // body.
  for (std::size_t i = 0; i < message.signature.size();) skip_value(body, message.signature, i, 0);
  if (!body.at_end()) refuse("a body longer than its signature");
  return message;
}

bool boolean_argument(const bus_message& message) {
  // Only a body of a single boolean is accepted, and its 32-bit value must be 0 or 1.
  if (message.signature != "b") throw bus_error("expected a boolean, got signature '" + message.signature + "'");
  reader in(message.body, message.big_endian);
  const std::uint32_t value = in.u32();
  if (value > 1) refuse("a boolean other than 0 or 1");
  return value == 1;
}

// Reads strings, object paths and signatures from the start of the body and stops at the first
// value of any other type, so for "sas" only the first string is returned.
std::vector<std::string> leading_strings(const bus_message& message) {
  std::vector<std::string> strings;
  reader in(message.body, message.big_endian);
  for (const char type : message.signature) {
    if (type == 's' || type == 'o')
      strings.emplace_back(in.string());
    else if (type == 'g')
      strings.emplace_back(in.signature());
    else
      break;
  }
  return strings;
}

}  // namespace platform::detail
