// The schedule editor driven through its real widgets.
#include "scheduler/schedule_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "corvane.h"
#include "scheduler/local_time.h"
#include "scheduler/scheduler_thread.h"
#include "scheduler/sim_clock.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

using scheduler::schedule_editor_widgets;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Texts the entries show in gray while they hold no typed text. The editor also converts them if
// they reach the add button.
const std::string placeholder_a = "請輸入格式A...";
const std::string placeholder_b = "請輸入格式B...";
// Text of the info box shown after a successful add restarts the scheduler.
const std::string restarted = "排程已重新啟動!";

// Fixture: each test starts with no scheduler thread running, a default config file, two books and
// one existing auto-open line. The scheduler clock is held at a fixed instant, so threads started
// by restarts find nothing due.
class schedule_editor_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    // A thread left by an earlier test would make running_count checks and the thread pointers
    // below meaningless.
    ASSERT_EQ(scheduler::scheduler_thread::running_count(), 0);
    // The editor loads clock.ico. The test without the icon removes this copy to make that load
    // fail.
    copy_assets({"clock.ico", "Corvane.ico"});
    config_text = std::string(default_config_data());
    write_config(config_text);
    make_program();
    program->set_books(book_lists{{"S本", "Other"}, {"/books/s.exe", "/books/other.exe"}});
    // The old line lets every test check that new lines are appended after it, never in its place.
    program->set_auto_open_list({"AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]"});
    // The restarts start real scheduler threads; they stand still at the
    // start time (Monday 1 April 2024, 09:00), where nothing is due. It is
    // also the editor's "now" for one-time entries.
    clock = std::make_shared<scheduler_testing::sim_clock>(scheduler::make_local_time(2024, 4, 1, 9, 0, 0));
    clock->hold_at(scheduler::make_local_time(2024, 4, 1, 9, 0, 0));
    program->scheduler_clock = clock;
  }

  void TearDown() override {
    if (program) {
      // Asks the current scheduler thread to stop. lift_hold then lets a thread held by the clock
      // go on and see the request, and pump_until waits for the running count to reach zero.
      if (const auto current = program->auto_book_thread.get()) current->stop.request_stop();
    }
    if (clock) clock->lift_hold();
    EXPECT_TRUE(pump_until([] { return scheduler::scheduler_thread::running_count() == 0; }));
    gui_test::TearDown();
  }

  schedule_editor_widgets open_editor() {
    schedule_editor_widgets w = scheduler::build_schedule_editor(*program);
    // Other test processes on the shared display take the PRIMARY selection,
    // which would clear an exporting list box's selection at random moments.
    tk::call({w.listbox, "configure", "-exportselection", "0"});
    // Lets the window map and its pending handlers run before the test reads any option.
    tk::call({"update"});
    return w;
  }

  // The focus moves as the entries' handlers see them. The display is
  // shared with other test processes that take the real keyboard focus at
  // will, so the events are sent to the entries directly.
  static void enter(const std::string& entry) {
    tk::call({"event", "generate", entry, "<FocusIn>"});
    // Processes the event now, so the entry's handler has run before the test reads the entries.
    tk::call({"update"});
  }
  static void leave(const std::string& entry) {
    tk::call({"event", "generate", entry, "<FocusOut>"});
    tk::call({"update"});
  }
  static void move_focus(const std::string& from, const std::string& to) {
    leave(from);
    enter(to);
  }
  static void type_into(const std::string& entry, const std::string& text) {
    // Inserting into the widget sends no key or focus events. The text variable follows the
    // widget, so get_var sees the result.
    tk::call({entry, "insert", "end", text});
  }
  static void choose_row(const std::string& listbox, int n) {
    // Clearing first leaves exactly row n selected. The virtual event is generated by hand because
    // changing the selection from a script does not send it.
    tk::call({listbox, "selection", "clear", "0", "end"});
    tk::call({listbox, "selection", "set", std::to_string(n)});
    tk::call({"event", "generate", listbox, "<<ListboxSelect>>"});
    tk::call({"update"});
  }
  static std::string option(const std::string& w, const std::string& name) {
    return tk::call({w, "cget", name});
  }
  // The window the editor's toplevel gives the focus to: a `focus -force` on
  // the editor makes it the editor itself, whoever holds the display's focus.
  static std::string editor_focus(const schedule_editor_widgets& w) {
    // -lastfor gives the window that would receive focus when this toplevel gets it, which stays
    // readable even when another process holds the display's focus.
    return tk::call({"focus", "-lastfor", w.view});
  }
  // Puts the editor's own focus elsewhere, so a test sees the action take it back.
  static void focus_elsewhere(const schedule_editor_widgets& w) {
    tk::call({"focus", w.listbox});
    // Stops the test at once if the focus did not move, since every later focus check would be
    // meaningless.
    ASSERT_EQ(editor_focus(w), w.listbox);
  }
  // Presses "添加至排程", giving back what went to the console.
  static std::string press_add(const schedule_editor_widgets& w) {
    ::testing::internal::CaptureStdout();
    // If the press throws, the capture is still ended before rethrowing, so stdout is restored and
    // a later CaptureStdout can begin.
    try {
      tk::call({w.add_auto_btn, "invoke"});
    } catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    // A restart's new thread writes its start line whenever it runs.
    std::string kept;
    std::istringstream lines(::testing::internal::GetCapturedStdout());
    // Every other line is kept with a newline after it, so a press that prints one line gives
    // exactly that line plus "\n".
    for (std::string line; std::getline(lines, line);)
      if (line != "[排程] 參數解析完畢。 開始監控排程...") kept += line + "\n";
    return kept;
  }

  std::shared_ptr<scheduler_testing::sim_clock> clock;
  std::string config_text;
};

// grid info returns option and value pairs. Only five options are kept, in the order grid gives
// them, e.g. "-column=0 -row=1 -padx=5 -pady=5 -sticky= ", where an empty sticky still leaves its
// name and an equals sign.
std::string grid_place(const std::string& w) {
  const std::vector<std::string> info = tk::split_list(tk::call({"grid", "info", w}));
  std::string out;
  for (std::size_t i = 0; i + 1 < info.size(); i += 2)
    if (info[i] == "-row" || info[i] == "-column" || info[i] == "-padx" || info[i] == "-pady" ||
        info[i] == "-sticky")
      out += info[i] + "=" + info[i + 1] + " ";
  return out;
}

TEST_F(schedule_editor_test, opens_with_its_layout_and_returns_at_once) {
  // Setting a stale book before opening shows that opening the editor clears now_book.
  program->now_book = "left over";
  const schedule_editor_widgets w = open_editor();

  EXPECT_EQ(tk::call({"wm", "title", w.view}), "排程");
  expect_window_fits(w.view, 700, 600);
  EXPECT_EQ(tk::call({"wm", "resizable", w.view}), "0 0");
  // The editor is a toplevel of its own whose parent is the root window.
  EXPECT_EQ(tk::call({"winfo", "toplevel", w.view}), w.view);
  EXPECT_EQ(tk::call({"winfo", "parent", w.view}), ".");
  EXPECT_EQ(program->now_book, std::nullopt);
  EXPECT_FALSE(program->no_book_in_list);

  EXPECT_EQ(tk::call({"winfo", "parent", w.frame}), w.view);
  EXPECT_EQ(tk::call({"winfo", "parent", w.info_frame}), w.view);
  EXPECT_THAT(tk::call({"pack", "info", w.frame}), HasSubstr("-side left"));
  EXPECT_THAT(tk::call({"pack", "info", w.frame}), HasSubstr("-padx 20 -pady 20"));
  EXPECT_THAT(tk::call({"pack", "info", w.info_frame}), HasSubstr("-side right"));
  EXPECT_THAT(tk::call({"pack", "info", w.info_frame}), HasSubstr("-padx 25"));

  EXPECT_EQ(tk::call({"winfo", "class", w.list_name}), "Message");
  EXPECT_EQ(option(w.list_name, "-text"), "可用電子書列表:");
  // 100 pixels, or as much more as the heading needs to stay on one line.
  EXPECT_GE(std::stoi(option(w.list_name, "-width")), 100);
  tk::call({"update", "idletasks"});
  // Less than two line heights of Arial 10 means the heading takes one line.
  EXPECT_LT(std::stoi(tk::call({"winfo", "reqheight", w.list_name})),
            2 * std::stoi(tk::call({"font", "metrics", "Arial 10", "-linespace"})))
      << "the heading wraps";
  EXPECT_EQ(grid_place(w.list_name), "-column=0 -row=0 -padx=5 -pady=0 -sticky=w ");
  EXPECT_EQ(option(w.listbox, "-font"), "Arial 10");
  EXPECT_EQ(option(w.listbox, "-height"), "27");
  EXPECT_EQ(option(w.listbox, "-width"), "45");
  EXPECT_EQ(option(w.listbox, "-listvariable"), w.exists_books);
  EXPECT_THAT(tk::get_list_var(w.exists_books), ElementsAre("S本", "Other"));
  EXPECT_EQ(grid_place(w.listbox), "-column=0 -row=1 -padx=5 -pady=5 -sticky= ");

  EXPECT_EQ(tk::call({"winfo", "class", w.info_name}), "Message");
  EXPECT_EQ(option(w.info_name, "-text"), "尚未選擇");
  EXPECT_EQ(grid_place(w.info_name), "-column=0 -row=0 -padx=10 -pady=10 -sticky= ");
  EXPECT_EQ(tk::call({"winfo", "class", w.info_full}), "Label");
  EXPECT_EQ(option(w.info_full, "-text"),
            "定時開啟格式A: 星期:十:分\n# 星期用數字1~7代替\n# 格式A開啟時間不受到年月日控制\n"
            "定時開啟格式B: 年:月:日:十:分\n===========================\n"
            "例: 2024/4/27下午2點5分開啟S本\n在可用電子書選擇S本並回到輸入框\n"
            "如果使用格式A瑱入'7:14:5'\n或是格式B瑱入'2024:4:27:14:5'\n# 不含撇號，不能同時使用兩種格式!");
  EXPECT_EQ(option(w.info_full, "-font"), "Arial 10");
  EXPECT_EQ(grid_place(w.info_full), "-column=0 -row=1 -padx=10 -pady=10 -sticky= ");

  EXPECT_EQ(tk::get_var(w.entry_var1), placeholder_a);
  EXPECT_EQ(tk::get_var(w.entry_var2), placeholder_b);
  // Both entries start gray, since neither has had the focus.
  for (const std::string& e : {w.entry1, w.entry2}) {
    EXPECT_EQ(option(e, "-foreground"), "gray");
    EXPECT_EQ(option(e, "-width"), "40");
  }
  EXPECT_EQ(option(w.entry1, "-textvariable"), w.entry_var1);
  EXPECT_EQ(grid_place(w.entry1), "-column=0 -row=2 -padx=10 -pady=10 -sticky= ");
  EXPECT_EQ(grid_place(w.entry2), "-column=0 -row=3 -padx=10 -pady=10 -sticky= ");

  EXPECT_EQ(option(w.add_auto_btn, "-text"), "添加至排程");
  EXPECT_EQ(option(w.add_auto_btn, "-relief"), "groove");
  EXPECT_EQ(option(w.add_auto_btn, "-borderwidth"), "2");
  EXPECT_EQ(option(w.add_auto_btn, "-padx"), "10");
  EXPECT_EQ(option(w.add_auto_btn, "-pady"), "10");
  EXPECT_EQ(option(w.add_auto_btn, "-background"), "#85e2ff");
  EXPECT_EQ(option(w.add_auto_btn, "-foreground"), "black");
  EXPECT_EQ(grid_place(w.add_auto_btn), "-column=0 -row=4 -padx=10 -pady=10 -sticky= ");

  // No entry took the focus, so both still show their placeholders.
  EXPECT_EQ(editor_focus(w), w.view);
  EXPECT_THAT(boxes->boxes(), IsEmpty());
}

TEST_F(schedule_editor_test, editor_without_its_icon_stays_titled_and_empty) {
  // Without the icon, automatic_window throws after the toplevel was made and titled but before
  // any widget was placed in it.
  std::filesystem::remove(dir->file("assets/clock.ico"));
  const std::string before = tk::call({"winfo", "children", "."});
  EXPECT_ANY_THROW(program->automatic_window());
  const std::vector<std::string> now = tk::split_list(tk::call({"winfo", "children", "."}));
  // Exactly one new child of the root window: the half-built editor, which is then checked by
  // title.
  ASSERT_EQ(now.size(), tk::split_list(before).size() + 1);
  const std::string view = now.back();
  EXPECT_EQ(tk::call({"wm", "title", view}), "排程");
  EXPECT_EQ(tk::call({"winfo", "children", view}), "");
}

// One typed input and its outcome: accepted when time_data is set, refused with a warning box when
// warning is set, and otherwise refused with an error box starting with error_prefix.
struct conversion_case {
  const char* name;
  int entry;  // 1: format A, 2: format B
  const char* typed;
  const char* time_data;  // nullptr: refused
  const char* info;
  const char* error_prefix;  // the error box's text (its start), when refused with one
  const char* warning = nullptr;  // the warning box's text, when refused with one
};

// Lets failure output show the case name and typed text instead of the struct's raw bytes.
void PrintTo(const conversion_case& c, std::ostream* os) { *os << c.name << " \"" << c.typed << "\""; }

class conversion_test : public schedule_editor_test,
                        public ::testing::WithParamInterface<conversion_case> {};

TEST_P(conversion_test, typed_time_becomes_a_schedule_line_or_is_refused) {
  const conversion_case& c = GetParam();
  const schedule_editor_widgets w = open_editor();
  // Row 0 is the book "S本", so every accepted line names it.
  choose_row(w.listbox, 0);
  const std::string entry = c.entry == 1 ? w.entry1 : w.entry2;
  // Entering first empties the entry's placeholder; text typed without this step would be appended
  // to the placeholder.
  enter(entry);
  type_into(entry, c.typed);
  // Moves the editor's focus away, so the final check proves the press brought it back to the
  // view.
  focus_elsewhere(w);

  const std::string out = press_add(w);

  if (c.time_data != nullptr) {
    const std::string line = std::string("AutoOpen>[S本]~[") + c.time_data + "]";
    EXPECT_EQ(out, std::string("Time : ") + c.time_data + "\n");
    // The new line is appended to the config text exactly as books::append_line would append it.
    EXPECT_EQ(read_config(), books::append_line(config_text, line));
    EXPECT_THAT(*program->auto_open_list(), ElementsAre("AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]", line));
    EXPECT_THAT(boxes->boxes(),
                ElementsAre(recorded_box{"info", "資訊", std::string("電子書 S本 將會在時間 ") + c.info + " 自動開啟!"},
                            recorded_box{"info", "資訊", restarted}));
    // Success also restarts the scheduler: a thread now exists and has started.
    ASSERT_NE(program->auto_book_thread.get(), nullptr);
    EXPECT_TRUE(program->auto_book_thread.get()->started());
  } else if (c.warning != nullptr) {
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_config(), config_text);
    EXPECT_THAT(*program->auto_open_list(), ElementsAre("AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]"));
    EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"warning", "警告", c.warning}));
    EXPECT_EQ(program->auto_book_thread.get(), nullptr);
  } else {
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_config(), config_text);
    EXPECT_THAT(*program->auto_open_list(), ElementsAre("AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]"));
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].kind, "error");
    EXPECT_EQ(boxes->boxes()[0].title, "錯誤");
    EXPECT_THAT(boxes->boxes()[0].text, StartsWith(c.error_prefix));
    // bad_value errors end with a fixed suffix, while part_count errors are exactly the short
    // message with nothing after it.
    if (std::string(c.error_prefix) != "解析格式失敗。") {
      EXPECT_THAT(boxes->boxes()[0].text, EndsWith("\n請檢查格式是否正確。"));
    } else {
      EXPECT_EQ(boxes->boxes()[0].text, "解析格式失敗。");
    }
    EXPECT_EQ(program->auto_book_thread.get(), nullptr);
  }
  // The typed text stays, and the editor has the focus back.
  EXPECT_EQ(tk::get_var(c.entry == 1 ? w.entry_var1 : w.entry_var2), c.typed);
  EXPECT_EQ(editor_focus(w), w.view);
}

// Test names come from each case's name field. Out-of-range format A numbers convert but draw a
// warning, whereas format B refuses hour 24 during conversion with an error box.
INSTANTIATE_TEST_SUITE_P(
    table, conversion_test,
    ::testing::Values(
        conversion_case{"weekly", 1, "7:14:5", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分", nullptr},
        conversion_case{"weekly_leading_zeros", 1, "07:05:09", "FORMAT-A=Week:7Hour:5Min:9", "每個星期7的 5點 9分",
                        nullptr},
        conversion_case{"weekly_blanks", 1, " 7 : 14 : 5 ", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分",
                        nullptr},
        conversion_case{"weekly_bounds", 1, "1:0:0", "FORMAT-A=Week:1Hour:0Min:0", "每個星期1的 0點 0分", nullptr},
        conversion_case{"weekly_upper_bounds", 1, "7:23:59", "FORMAT-A=Week:7Hour:23Min:59",
                        "每個星期7的 23點 59分", nullptr},
        // Entries that could never open are refused, saying which number is wrong.
        conversion_case{"weekday_9", 1, "9:30:99", nullptr, nullptr, nullptr,
                        "星期 9 不在 1~7 之間，排程永遠不會開啟。"},
        conversion_case{"weekday_0", 1, "0:14:5", nullptr, nullptr, nullptr,
                        "星期 0 不在 1~7 之間，排程永遠不會開啟。"},
        conversion_case{"hour_24", 1, "7:24:0", nullptr, nullptr, nullptr,
                        "小時 24 不在 0~23 之間，排程永遠不會開啟。"},
        conversion_case{"hour_negative", 1, "7:-1:0", nullptr, nullptr, nullptr,
                        "小時 -1 不在 0~23 之間，排程永遠不會開啟。"},
        conversion_case{"minute_60", 1, "7:14:60", nullptr, nullptr, nullptr,
                        "分鐘 60 不在 0~59 之間，排程永遠不會開啟。"},
        conversion_case{"weekly_two_parts", 1, "7:14", nullptr, nullptr, "解析格式失敗。"},
        conversion_case{"weekly_four_parts", 1, "7:14:5:1", nullptr, nullptr, "解析格式失敗。"},
        conversion_case{"weekly_not_a_number", 1, "7:x:5", nullptr, nullptr, "解析格式失敗。ERR: "},
        conversion_case{"one_time", 2, "2024:4:27:14:5", "FORMAT-B=2024-04-27 14:05", "2024年 4月:27日:14點:5分",
                        nullptr},
        conversion_case{"one_time_zeros", 2, "2024:04:07:09:05", "FORMAT-B=2024-04-07 09:05",
                        "2024年 4月:7日:9點:5分", nullptr},
        conversion_case{"one_time_next_minute", 2, "2024:4:1:9:1", "FORMAT-B=2024-04-01 09:01",
                        "2024年 4月:1日:9點:1分", nullptr},
        conversion_case{"one_time_past", 2, "2000:1:1:0:0", nullptr, nullptr, nullptr,
                        "時間 2000年 1月:1日:0點:0分 已經過去，排程永遠不會開啟。請輸入未來的時間。"},
        conversion_case{"one_time_this_minute", 2, "2024:4:1:9:0", nullptr, nullptr, nullptr,
                        "時間 2024年 4月:1日:9點:0分 已經過去，排程永遠不會開啟。請輸入未來的時間。"},
        conversion_case{"one_time_30_february", 2, "2024:2:30:14:5", nullptr, nullptr, "解析格式失敗。ERR: "},
        conversion_case{"one_time_four_parts", 2, "2024:4:27:14", nullptr, nullptr, "解析格式失敗。"},
        conversion_case{"one_time_six_parts", 2, "2024:4:27:14:5:0", nullptr, nullptr, "解析格式失敗。"},
        conversion_case{"one_time_hour_24", 2, "2024:4:27:24:0", nullptr, nullptr, "解析格式失敗。ERR: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case opens a fresh editor, clears the recorded boxes, and destroys the editor at the end,
// so state never carries over between cases.
TEST_F(schedule_editor_test, refusals_before_any_conversion) {
  struct refusal {
    const char* name;
    bool choose_book;
    std::function<void(const schedule_editor_widgets&)> prepare;
    const char* text;
    std::vector<std::string> after;  // entry1's text and colour, entry2's text and colour
  };
  const std::vector<refusal> cases = {
      {"no book chosen", false, [](const schedule_editor_widgets& w) { enter(w.entry1); type_into(w.entry1, "7:14:5"); },
       "尚未選擇電子書。", {"7:14:5", "black", "", "black"}},
      // Neither entry had the focus: both hold their placeholders.
      {"placeholders in both", true, [](const schedule_editor_widgets&) {}, "無法同時使用兩種格式!", {"", "gray", "", "gray"}},
      {"text in both", true,
       [](const schedule_editor_widgets& w) {
         // set_var fills both entries without any focus event, so both hold typed text and the
         // press refuses to choose between them.
         tk::set_var(w.entry_var1, "7:14:5");
         tk::set_var(w.entry_var2, "2024:4:27:14:5");
       },
       "無法同時使用兩種格式!", {"", "gray", "", "gray"}},
      // A click into entry1 empties entry2; nothing typed.
      {"both empty", true, [](const schedule_editor_widgets& w) { enter(w.entry1); }, "轉換時間格式失敗。",
       {"", "black", "", "black"}},
      // entry1 got and lost the focus: its placeholder is converted.
      {"placeholder converted", true,
       [](const schedule_editor_widgets& w) {
         // Entering empties both entries and turns them black; leaving entry1 empty brings back
         // its gray placeholder, which the press then tries to convert.
         enter(w.entry1);
         leave(w.entry1);
       },
       "解析格式失敗。", {placeholder_a, "gray", "", "black"}},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    boxes->clear();
    const schedule_editor_widgets w = open_editor();
    if (c.choose_book) choose_row(w.listbox, 0);
    c.prepare(w);
    focus_elsewhere(w);
    EXPECT_EQ(press_add(w), "");
    EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"error", "錯誤", c.text}));
    EXPECT_EQ(editor_focus(w), w.view);
    // The two-formats refusal empties the entries but leaves their colours.
    EXPECT_THAT((std::vector<std::string>{tk::get_var(w.entry_var1), option(w.entry1, "-foreground"),
                                          tk::get_var(w.entry_var2), option(w.entry2, "-foreground")}),
                ::testing::ElementsAreArray(c.after));
    EXPECT_EQ(read_config(), config_text);
    EXPECT_EQ(program->auto_open_list()->size(), 1u);
    EXPECT_EQ(program->auto_book_thread.get(), nullptr);
    // Destroying the view keeps several editors from piling up across cases.
    tk::destroy(w.view);
  }
}

// Walks focus changes between the two entries and checks both entries' text and colour after each
// step.
TEST_F(schedule_editor_test, focus_moves_empty_the_other_entry) {
  const schedule_editor_widgets w = open_editor();
  auto state = [&] {
    return std::vector<std::string>{tk::get_var(w.entry_var1), option(w.entry1, "-foreground"),
                                    tk::get_var(w.entry_var2), option(w.entry2, "-foreground")};
  };

  enter(w.entry1);
  EXPECT_THAT(state(), ElementsAre("", "black", "", "black"));
  type_into(w.entry1, "7:14:5");
  move_focus(w.entry1, w.entry2);  // entry1 loses its typed text
  EXPECT_THAT(state(), ElementsAre("", "black", "", "black"));
  type_into(w.entry2, "2024:4:27:14:5");
  move_focus(w.entry2, w.entry1);
  EXPECT_THAT(state(), ElementsAre("", "black", "", "black"));
  leave(w.entry1);  // entry1 left empty: its placeholder comes back
  EXPECT_THAT(state(), ElementsAre(placeholder_a, "gray", "", "black"));
  enter(w.entry2);  // entry1's placeholder is emptied too, and turns black
  EXPECT_THAT(state(), ElementsAre("", "black", "", "black"));
  type_into(w.entry2, "x");
  leave(w.entry2);  // text stays when the entry loses the focus
  EXPECT_THAT(state(), ElementsAre("", "black", "x", "black"));
  enter(w.entry2);
  EXPECT_THAT(state(), ElementsAre("", "black", "x", "black"));
  // Clearing the text while the entry has focus makes the following FocusOut restore the
  // placeholder in gray.
  tk::set_var(w.entry_var2, "");
  leave(w.entry2);
  EXPECT_THAT(state(), ElementsAre("", "black", placeholder_b, "gray"));
  // A FocusIn leaves its own entry's colour alone unless it held the placeholder.
  tk::call({w.entry1, "configure", "-foreground", "gray"});
  tk::set_var(w.entry_var1, "typed");
  enter(w.entry1);
  EXPECT_THAT(state(), ElementsAre("typed", "gray", "", "black"));
}

TEST_F(schedule_editor_test, selection_shows_the_book_and_sets_now_book) {
  const schedule_editor_widgets w = open_editor();
  choose_row(w.listbox, 1);
  EXPECT_EQ(option(w.info_name, "-text"), "目前已選擇:\n Other");
  EXPECT_EQ(program->now_book, "Other");

  // A lost selection changes nothing and says so on the console.
  ::testing::internal::CaptureStdout();
  // Clearing the selection and sending the event by hand simulates a selection lost from under the
  // list box.
  tk::call({w.listbox, "selection", "clear", "0", "end"});
  tk::call({"event", "generate", w.listbox, "<<ListboxSelect>>"});
  tk::call({"update"});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, StartsWith("警告: 無法從listbox取得現在選取的項目。 "));
  // The warning is a single console line.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_EQ(option(w.info_name, "-text"), "目前已選擇:\n Other");
  EXPECT_EQ(program->now_book, "Other");
  EXPECT_THAT(boxes->boxes(), IsEmpty());
}

// The rows were made from the lists at opening; the lists change under the
// editor (a reload). A row chooses the book it shows, wherever that book
// stands now, and a row whose book is gone chooses nothing and says so.
TEST_F(schedule_editor_test, a_row_chooses_the_book_it_shows_after_the_lists_changed) {
  // One row to choose after the book lists changed, and the book it must choose; null means none.
  struct row_case {
    const char* name;
    int row;
    const char* chosen;  // nullptr: refused
  };
  const row_case cases[] = {
      {"moved up by a removal", 1, "Other"},  // S本 removed: Other is first now
      {"gone", 0, nullptr},
  };
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes->clear();
    // The lists are reset each round because the previous round changed them.
    program->set_books(book_lists{{"S本", "Other"}, {"/books/s.exe", "/books/other.exe"}});
    const schedule_editor_widgets w = open_editor();
    choose_row(w.listbox, 1);  // something chosen before the change
    // The list box rows are not rebuilt, so they still show "S本" and "Other" while the program's
    // lists now hold "Other" and "New".
    program->set_books(book_lists{{"Other", "New"}, {"/books/other.exe", "/books/new.exe"}});
    // Row 1 shows "Other", which now stands first in the lists. Row 0 shows "S本", which is gone.
    choose_row(w.listbox, c.row);
    if (c.chosen != nullptr) {
      EXPECT_EQ(option(w.info_name, "-text"), std::string("目前已選擇:\n ") + c.chosen);
      EXPECT_EQ(program->now_book, c.chosen);
      EXPECT_THAT(boxes->boxes(), IsEmpty());
      enter(w.entry1);
      type_into(w.entry1, "7:14:5");
      // The console output is not checked here, only the line written to the config.
      press_add(w);
      EXPECT_EQ(read_config(), books::append_line(config_text, std::string("AutoOpen>[") + c.chosen +
                                                                   "]~[FORMAT-A=Week:7Hour:14Min:5]"));
    } else {
      EXPECT_EQ(option(w.info_name, "-text"), "尚未選擇");
      EXPECT_EQ(program->now_book, std::nullopt);
      EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"error", "錯誤", "無法找到指定的電子書對應目錄。"}));
      EXPECT_EQ(editor_focus(w), w.view);
      enter(w.entry1);
      type_into(w.entry1, "7:14:5");
      press_add(w);
      EXPECT_EQ(read_config(), config_text);
    }
    tk::destroy(w.view);
    // Restores the config, since the accepted round appended a line to it.
    write_config(config_text);
  }
}

// The book is checked again when the add button is pressed, so a removal after choosing refuses
// the add with the same error as a missing row.
TEST_F(schedule_editor_test, a_book_removed_after_it_was_chosen_is_not_scheduled) {
  const schedule_editor_widgets w = open_editor();
  choose_row(w.listbox, 0);
  program->set_books(book_lists{{"Other"}, {"/books/other.exe"}});
  enter(w.entry1);
  type_into(w.entry1, "7:14:5");
  EXPECT_EQ(press_add(w), "");
  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"error", "錯誤", "無法找到指定的電子書對應目錄。"}));
  EXPECT_EQ(read_config(), config_text);
  EXPECT_EQ(program->auto_open_list()->size(), 1u);
  EXPECT_EQ(program->auto_book_thread.get(), nullptr);
}

// Empty lists show a single placeholder row and set no_book_in_list. Choosing that row prints
// nothing and leaves no book chosen.
TEST_F(schedule_editor_test, empty_book_list_shows_one_row_and_refuses_to_add) {
  program->set_books(book_lists{});
  const schedule_editor_widgets w = open_editor();
  EXPECT_THAT(tk::get_list_var(w.exists_books), ElementsAre("無可用電子書"));
  EXPECT_TRUE(program->no_book_in_list);

  ::testing::internal::CaptureStdout();
  choose_row(w.listbox, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(option(w.info_name, "-text"), "尚未選擇");
  EXPECT_EQ(program->now_book, std::nullopt);

  enter(w.entry1);
  type_into(w.entry1, "7:14:5");
  press_add(w);
  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"error", "錯誤", "尚未選擇電子書。"}));
  EXPECT_EQ(read_config(), config_text);
}

// now_book lives in the program and is cleared when the second editor opens, yet each editor adds
// the book chosen in it.
TEST_F(schedule_editor_test, each_editor_adds_the_book_chosen_in_it) {
  const schedule_editor_widgets first = open_editor();
  choose_row(first.listbox, 0);
  EXPECT_EQ(program->now_book, "S本");
  const schedule_editor_widgets second = open_editor();
  EXPECT_EQ(program->now_book, std::nullopt);

  // The second editor has no book chosen.
  enter(second.entry1);
  type_into(second.entry1, "1:2:3");
  press_add(second);
  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"error", "錯誤", "尚未選擇電子書。"}));

  // The first one still adds its own.
  boxes->clear();
  enter(first.entry1);
  type_into(first.entry1, "7:14:5");
  press_add(first);
  EXPECT_EQ(read_config(), books::append_line(config_text, "AutoOpen>[S本]~[FORMAT-A=Week:7Hour:14Min:5]"));
  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"info", "資訊", "電子書 S本 將會在時間 每個星期7的 14點 5分 自動開啟!"},
                                          recorded_box{"info", "資訊", restarted}));
}

// Each press appends the line again with no check for duplicates, and each press restarts the
// scheduler.
TEST_F(schedule_editor_test, pressing_twice_adds_the_line_twice_and_restarts_twice) {
  const schedule_editor_widgets w = open_editor();
  choose_row(w.listbox, 0);
  enter(w.entry2);
  type_into(w.entry2, "2024:4:27:14:5");
  press_add(w);
  // Kept so the test can check that the second restart replaced this thread.
  const auto first_thread = program->auto_book_thread.get();
  press_add(w);
  const std::string line = "AutoOpen>[S本]~[FORMAT-B=2024-04-27 14:05]";
  EXPECT_EQ(read_config(), books::append_line(books::append_line(config_text, line), line));
  EXPECT_THAT(*program->auto_open_list(), ElementsAre("AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]", line, line));
  // Two boxes per press: the scheduled message and the restart message.
  EXPECT_EQ(boxes->boxes().size(), 4u);
  // The second restart replaced the first one's thread.
  ASSERT_NE(first_thread, nullptr);
  EXPECT_NE(program->auto_book_thread.get(), first_thread);
  // The replaced thread was asked to stop, and its successor was not.
  EXPECT_TRUE(first_thread->stop.stop_requested());
  EXPECT_FALSE(program->auto_book_thread.get()->stop.stop_requested());
}

TEST_F(schedule_editor_test, failed_write_adds_nothing_and_restarts_nothing) {
  const schedule_editor_widgets w = open_editor();
  choose_row(w.listbox, 0);
  enter(w.entry1);
  type_into(w.entry1, "7:14:5");
  // config.ini cannot be read: a folder stands in its place.
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);

  press_add(w);
  // The in-memory list is left unchanged when the write fails.
  EXPECT_EQ(program->auto_open_list()->size(), 1u);
  EXPECT_THAT(boxes->boxes(),
              ElementsAre(recorded_box{"error", "錯誤", "寫入設定檔失敗! [Errno 21] Is a directory"}));
  EXPECT_EQ(program->auto_book_thread.get(), nullptr);
}

}  // namespace
