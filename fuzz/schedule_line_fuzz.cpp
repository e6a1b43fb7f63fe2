// The schedule-line reader and the schedule editor's two conversions, on
// arbitrary bytes. Input: text [0xFF book name]. The text is read as a whole
// schedule line and also given to both conversions as typed input.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "books/config_text.h"
#include "fuzz_support.h"
#include "scheduler/local_time.h"
#include "scheduler/schedule_convert.h"
#include "scheduler/schedule_entry.h"
#include "scheduler/text_rules.h"
#include "text_oracle.h"

namespace {

using scheduler::schedule_task;

std::optional<schedule_task> parse(std::string_view line) {
  try {
    return scheduler::parse_schedule_line(line);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "parse_schedule_line threw: %s\n", e.what());
    fuzz::fail("parse_schedule_line must not throw", __FILE__, __LINE__);
  }
}

// A name that the line form carries unchanged: one line that does not
// itself hold the text between name and time. Every name read from a line
// is one.
bool name_fits_line(std::string_view name) {
  return name.find('\n') == std::string_view::npos &&
         name.find("]~[FORMAT-A=") == std::string_view::npos &&
         name.find("]~[FORMAT-B=") == std::string_view::npos;
}

// A name typed into the program: config.ini holds only valid UTF-8.
bool name_survives(std::string_view name) {
  return books::is_valid_utf8(name) && name_fits_line(name);
}

// ---- The line rules restated by hand, on code points, read the way a
// backtracking pattern reader reads them: alternatives are tried in order,
// and the first reading that fits the pattern is taken (for the one-time
// text, it must then take the whole text).

using code_points = std::vector<char32_t>;

bool is_digit(char32_t c) { return scheduler::decimal_digit_value(c) >= 0; }
bool is_ascii_in(char32_t c, char lo, char hi) { return c >= char32_t(lo) && c <= char32_t(hi); }

int value_of(const code_points& cps, std::size_t from, std::size_t to) {
  long long v = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int d = scheduler::decimal_digit_value(cps[i]);
    if (d >= 0) v = std::min<long long>(v * 10 + d, INT_MAX);  // a blank of " 7" adds nothing
  }
  return static_cast<int>(v);
}

// Each alternative as a test on the code points at `at`; returns the length
// it takes, or 0 when it does not fit.
using alternative = std::size_t (*)(const code_points&, std::size_t at);

std::size_t fits(const code_points& c, std::size_t at, std::initializer_list<bool (*)(char32_t)> tests) {
  std::size_t k = 0;
  for (auto test : tests) {
    if (at + k >= c.size() || !test(c[at + k])) return 0;
    ++k;
  }
  return k;
}

bool d09(char32_t c) { return is_digit(c); }
bool a1(char32_t c) { return c == '1'; }
bool a2(char32_t c) { return c == '2'; }
bool a3(char32_t c) { return c == '3'; }
bool a0(char32_t c) { return c == '0'; }
bool a01(char32_t c) { return is_ascii_in(c, '0', '1'); }
bool a02(char32_t c) { return is_ascii_in(c, '0', '2'); }
bool a03(char32_t c) { return is_ascii_in(c, '0', '3'); }
bool a05(char32_t c) { return is_ascii_in(c, '0', '5'); }
bool a12(char32_t c) { return is_ascii_in(c, '1', '2'); }
bool a19(char32_t c) { return is_ascii_in(c, '1', '9'); }
bool sp(char32_t c) { return c == ' '; }

const std::vector<alternative> month_alts = {
    [](const code_points& c, std::size_t at) { return fits(c, at, {a1, a02}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a0, a19}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a19}); }};
const std::vector<alternative> day_alts = {
    [](const code_points& c, std::size_t at) {
      return fits(c, at, {a3, [](char32_t x) { return x == '0' || x == '1'; }});
    },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a12, d09}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a0, a19}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a19}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {sp, a19}); }};
const std::vector<alternative> hour_alts = {
    [](const code_points& c, std::size_t at) { return fits(c, at, {a2, a03}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {a01, d09}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {d09}); }};
const std::vector<alternative> minute_alts = {
    [](const code_points& c, std::size_t at) { return fits(c, at, {a05, d09}); },
    [](const code_points& c, std::size_t at) { return fits(c, at, {d09}); }};

// "%Y-%m-%d %H:%M": the first reading in priority order, which must then
// take the whole text.
std::optional<scheduler::local_time> one_time_by_hand(const code_points& c) {
  if (!fits(c, 0, {d09, d09, d09, d09})) return std::nullopt;
  const int year = value_of(c, 0, 4);
  auto at_is = [&](std::size_t at, char32_t x) { return at < c.size() && c[at] == x; };
  if (!at_is(4, '-')) return std::nullopt;
  for (alternative m : month_alts) {
    const std::size_t ml = m(c, 5);
    if (!ml || !at_is(5 + ml, '-')) continue;
    const std::size_t d0 = 6 + ml;
    for (alternative d : day_alts) {
      const std::size_t dl = d(c, d0);
      if (!dl) continue;
      std::size_t blanks = 0;
      while (d0 + dl + blanks < c.size() && fuzz::is_unicode_space(c[d0 + dl + blanks])) ++blanks;
      for (; blanks >= 1; --blanks) {  // greedy, giving back one at a time
        const std::size_t h0 = d0 + dl + blanks;
        for (alternative h : hour_alts) {
          const std::size_t hl = h(c, h0);
          if (!hl || !at_is(h0 + hl, ':')) continue;
          const std::size_t mi0 = h0 + hl + 1;
          for (alternative mi : minute_alts) {
            const std::size_t mil = mi(c, mi0);
            if (!mil) continue;
            // The first reading is the one; text after it spoils the line.
            if (mi0 + mil != c.size()) return std::nullopt;
            const int month = value_of(c, 5, 5 + ml), day = value_of(c, d0, d0 + dl);
            const int hour = value_of(c, h0, h0 + hl), minute = value_of(c, mi0, mi0 + mil);
            if (!scheduler::is_valid_date_time(year, month, day, hour, minute)) return std::nullopt;
            return scheduler::make_local_time(year, month, day, hour, minute, 0);
          }
        }
      }
    }
  }
  return std::nullopt;
}

bool starts_at(const code_points& c, std::size_t at, std::string_view ascii) {
  if (at + ascii.size() > c.size()) return false;
  for (std::size_t k = 0; k < ascii.size(); ++k) {
    if (c[at + k] != char32_t(static_cast<unsigned char>(ascii[k]))) return false;
  }
  return true;
}

// Every "Week:", "Hour:" or "Min:" with digits after it, left to right,
// each search going on after the previous find.
schedule_task weekly_by_hand(const code_points& c) {
  schedule_task task;
  std::size_t i = 0;
  while (i < c.size()) {
    int* field = nullptr;
    std::size_t key = 0;
    if (starts_at(c, i, "Week:")) field = &task.week, key = 5;
    else if (starts_at(c, i, "Hour:")) field = &task.hour, key = 5;
    else if (starts_at(c, i, "Min:")) field = &task.minute, key = 4;
    std::size_t end = i + key;
    while (field && end < c.size() && is_digit(c[end])) ++end;
    if (field && end > i + key) {
      *field = value_of(c, i + key, end);
      i = end;
    } else {
      ++i;
    }
  }
  return task;
}

std::string encode(const code_points& c, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    const char32_t x = c[i];
    if (x < 0x80) {
      out += static_cast<char>(x);
    } else if (x < 0x800) {
      out += static_cast<char>(0xC0 | x >> 6);
      out += static_cast<char>(0x80 | (x & 0x3F));
    } else if (x < 0x10000) {
      out += static_cast<char>(0xE0 | x >> 12);
      out += static_cast<char>(0x80 | (x >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (x & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | x >> 18);
      out += static_cast<char>(0x80 | (x >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (x >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (x & 0x3F));
    }
  }
  return out;
}

// AutoOpen>[name]~[FORMAT-X=time] on the stripped line: the shortest name
// (one line) after which the time's marker follows, the time up to the last
// "]" of that line.
std::optional<schedule_task> line_by_hand(std::string_view line) {
  code_points c;
  for (const fuzz::code_point& cp : fuzz::decode_valid_utf8(fuzz::strip(line))) c.push_back(cp.value);
  if (!starts_at(c, 0, "AutoOpen>[")) return std::nullopt;
  for (std::size_t e = 10; e < c.size() && c[e] != '\n'; ++e) {
    const bool a = starts_at(c, e, "]~[FORMAT-A=");
    if (!a && !starts_at(c, e, "]~[FORMAT-B=")) continue;
    const std::size_t t0 = e + 12;
    std::size_t line_end = t0;
    while (line_end < c.size() && c[line_end] != '\n') ++line_end;
    std::size_t close = line_end;
    while (close > t0 && c[close - 1] != ']') --close;
    if (close == t0) continue;  // no "]" closes the time on this line
    const code_points time(c.begin() + t0, c.begin() + (close - 1));
    schedule_task task;
    if (a) {
      task = weekly_by_hand(time);
    } else {
      const std::optional<scheduler::local_time> when = one_time_by_hand(time);
      if (!when) return std::nullopt;
      task.type = 'B';
      task.datetime = *when;
    }
    task.book_name = encode(c, 10, e);
    return task;
  }
  return std::nullopt;
}

// The program's reading of a line is the one restated above.
void check_against_hand(std::string_view line, const std::optional<schedule_task>& read) {
  if (!books::is_valid_utf8(line)) return;  // config.ini holds only UTF-8
  FUZZ_CHECK(read == line_by_hand(line));
}

// A record read from a line is written again in the editor's form and read
// back as the same record.
void check_read_record(const schedule_task& task) {
  FUZZ_CHECK(task.type == 'A' || task.type == 'B');
  std::string time_data;
  if (task.type == 'A') {
    FUZZ_CHECK(task.week >= 0 && task.hour >= 0 && task.minute >= 0);
    FUZZ_CHECK(task.datetime == scheduler::local_time{});
    time_data = fmt::format("FORMAT-A=Week:{}Hour:{}Min:{}", task.week, task.hour, task.minute);
  } else {
    const scheduler::local_time& t = task.datetime;
    FUZZ_CHECK(scheduler::is_valid_date_time(t.year, t.month, t.day, t.hour, t.minute));
    FUZZ_CHECK(t.second == 0);
    FUZZ_CHECK(t.iso_weekday == scheduler::iso_weekday_of(t.year, t.month, t.day));
    FUZZ_CHECK(task.week == 0 && task.hour == 0 && task.minute == 0);
    time_data = fmt::format("FORMAT-B={:04}-{:02}-{:02} {:02}:{:02}", t.year, t.month, t.day,
                            t.hour, t.minute);
  }
  FUZZ_CHECK(name_fits_line(task.book_name));
  const std::optional<schedule_task> again =
      parse(scheduler::schedule_line(task.book_name, time_data));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == task);
}

// The numbers of "a:b:c..." as the editor reads them, or none.
std::optional<std::vector<int>> typed_numbers(std::string_view text, std::size_t count) {
  std::vector<int> numbers;
  for (;;) {
    const std::size_t colon = text.find(':');
    try {
      numbers.push_back(scheduler::read_whole_number(text.substr(0, colon)));
    } catch (const std::invalid_argument&) {
      return std::nullopt;
    } catch (const std::out_of_range&) {
      return std::nullopt;
    }
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

void check_format_a(std::string_view text, std::string_view name) {
  const scheduler::conversion_result result = scheduler::convert_format_a(text);
  const std::optional<std::vector<int>> n = typed_numbers(text, 3);
  if (const auto* failure = std::get_if<scheduler::conversion_failure>(&result)) {
    FUZZ_CHECK(!n);
    FUZZ_CHECK(!failure->message().empty());
    return;
  }
  FUZZ_CHECK(n.has_value());
  const auto& converted = std::get<scheduler::converted_time>(result);
  FUZZ_CHECK(fuzz::begins_with(converted.time_data, "FORMAT-A="));
  if (!name_survives(name)) return;
  const std::optional<schedule_task> task = parse(scheduler::schedule_line(name, converted.time_data));
  FUZZ_CHECK(task.has_value());
  FUZZ_CHECK(task->type == 'A');
  FUZZ_CHECK(task->book_name == name);
  // Negative values have no digits right after their key and so read as 0;
  // every value that can be a time field comes back as typed.
  if ((*n)[0] >= 0 && (*n)[1] >= 0 && (*n)[2] >= 0) {
    FUZZ_CHECK(task->week == (*n)[0]);
    FUZZ_CHECK(task->hour == (*n)[1]);
    FUZZ_CHECK(task->minute == (*n)[2]);
  }
}

void check_format_b(std::string_view text, std::string_view name) {
  const scheduler::conversion_result result = scheduler::convert_format_b(text);
  const std::optional<std::vector<int>> n = typed_numbers(text, 5);
  const bool real_minute =
      n && scheduler::is_valid_date_time((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4]);
  if (const auto* failure = std::get_if<scheduler::conversion_failure>(&result)) {
    FUZZ_CHECK(!real_minute);
    FUZZ_CHECK(!failure->message().empty());
    return;
  }
  FUZZ_CHECK(real_minute);
  const auto& converted = std::get<scheduler::converted_time>(result);
  if (!name_survives(name)) return;
  const std::optional<schedule_task> task = parse(scheduler::schedule_line(name, converted.time_data));
  FUZZ_CHECK(task.has_value());
  FUZZ_CHECK(task->type == 'B');
  FUZZ_CHECK(task->book_name == name);
  FUZZ_CHECK(task->datetime ==
             scheduler::make_local_time((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> fields = fuzz::split_fields(input, 2);
  const std::string_view text = fields[0];
  const std::string_view name = fields.size() > 1 ? fields[1] : "書";

  // The whole input too: the separator is a byte that is not UTF-8.
  for (std::string_view line : {input, text}) {
    const std::optional<schedule_task> task = parse(line);
    check_against_hand(line, task);
    if (task) check_read_record(*task);
    if (fields.size() == 1) break;
  }
  check_format_a(text, name);
  check_format_b(text, name);
  return 0;
}
