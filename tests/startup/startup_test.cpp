// The real program started in a folder: first start, single instance, hidden
// start, and the failures that end the start.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "books/config_text.h"
#include "platform/instance_lock.h"
#include "support/eventually.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> stored_names = {
    "add_book.ico",   "add_book.png",   "beach_ball.png",  "clock.ico",         "clock.png",
    "Corvane.ico",    "download.ico",   "download.png",    "download2.png",     "half_life.ico",
    "half_life.png",  "IMG_0228.JPG",   "open_book.ico",   "open_book.png",     "refresh.png",
    "search_icon.ico", "search_icon.png", "settings_icon.png", "transparent.png"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void answer_box(const std::string& title) {
  auto ids = find_windows(title, true);
  ASSERT_FALSE(ids.empty()) << "no window titled " << title;
  run_and_read({"xdotool", "windowfocus", "--sync", ids.front()});
  run_and_read({"xdotool", "key", "--clearmodifiers", "Return"});
}

TEST(startup, first_start_writes_the_pictures_and_the_default_file_and_a_second_start_is_refused) {
  temp_dir d;
  running_program first(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("Corvane", 20s)) << first.errors();

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(d.file("assets"))) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = stored_names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  for (const auto& name : stored_names)
    EXPECT_EQ(read_bytes(d.file("assets/" + name)),
              read_bytes(std::string(CORVANE_SOURCE_DIR) + "/assets/" + name))
        << name;
  EXPECT_EQ(read_bytes(d.file("build/data.txt")), "");
  // The window may be up a moment before the start has written the file.
  EXPECT_TRUE(test_support::eventually([&] { return fs::exists(d.file("config.ini")); }, 10s));
  EXPECT_EQ(read_bytes(d.file("config.ini")), std::string(books::default_config_text()));

  // The console is read through a pipe, which may lag the window by a moment.
  EXPECT_TRUE(test_support::eventually([&] { return lines_of(first.output()).size() >= 21; }, 10s));
  auto out = lines_of(first.output());
  ASSERT_GE(out.size(), 21u) << first.output();
  for (size_t i = 0; i < stored_names.size(); ++i) EXPECT_EQ(out[i], stored_names[i] + " 解壓完成!");
  EXPECT_EQ(out[19], "[info]正在設定icon中...");
  EXPECT_EQ(out[20], "[info]正在建立配置檔案...");

  running_program second(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("錯誤", 20s)) << second.errors();
  EXPECT_TRUE(second.running());
  answer_box("錯誤");
  EXPECT_EQ(second.wait_exit(10s), std::optional<int>(0));
  // The refused start has already re-encoded the pictures.
  auto data = read_bytes(d.file("build/data.txt"));
  auto data_lines = lines_of(data);
  ASSERT_EQ(data_lines.size(), 19u);
  for (size_t i = 0; i < 19; ++i) {
    auto dot = stored_names[i].rfind('.');
    std::string key = stored_names[i].substr(0, dot) + "_" + stored_names[i].substr(dot + 1) + " = \"";
    EXPECT_EQ(data_lines[i].rfind(key, 0), 0u) << data_lines[i].substr(0, 40);
    EXPECT_EQ(data_lines[i].back(), '\r');
  }
  EXPECT_TRUE(first.running());
}

TEST(startup, a_lock_left_by_a_killed_instance_does_not_count_and_copies_in_two_folders_both_run) {
  temp_dir a, b;
  fs::copy_file(CORVANE_BINARY, a.file("Corvane"));
  fs::copy_file(CORVANE_BINARY, b.file("Corvane"));
  fs::permissions(a.file("Corvane"), fs::perms::owner_all);
  fs::permissions(b.file("Corvane"), fs::perms::owner_all);
  {
    running_program killed(a.path(), {a.file("Corvane")});
    ASSERT_TRUE(wait_for_window("Corvane", 20s));
    kill(killed.pid(), SIGKILL);
    killed.wait_exit(5s);
  }
  running_program again(a.path(), {a.file("Corvane")});
  running_program other(b.path(), {b.file("Corvane")});
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (find_windows("Corvane", true).size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(find_windows("Corvane", true).size(), 2u);
  EXPECT_TRUE(find_windows("錯誤").empty());
  EXPECT_TRUE(again.running());
  EXPECT_TRUE(other.running());
}

TEST(startup, background_hides_the_main_window_only_for_the_exact_argument) {
  temp_dir d;
  {
    running_program hidden(d.path(), {CORVANE_BINARY, "-x", "--background"});
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (find_windows("Corvane").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(find_windows("Corvane").empty());
    // The tray thread's line comes once the event loop runs: the window
    // would have been shown by then.
    auto ready = [&] { return hidden.output().find("[info]背景程式已創建\n") != std::string::npos; };
    while (!ready() && std::chrono::steady_clock::now() < deadline + 20s) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(ready()) << hidden.output() << hidden.errors();
    EXPECT_TRUE(find_windows("Corvane", true).empty());
    EXPECT_TRUE(hidden.running());
  }
  running_program shown(d.path(), {CORVANE_BINARY, "--Background"});
  EXPECT_TRUE(wait_for_window("Corvane", 20s));
}

TEST(startup, a_malformed_file_ends_the_start_with_the_box_and_stays_unchanged) {
  temp_dir d;
  const std::string bad = "Add>{A}~{/a}\r\nAdd>{B}~{/b}~{/c}\r\n";
  write_bytes(d.file("config.ini"), bad);
  running_program p(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("錯誤", 20s)) << p.errors();
  answer_box("錯誤");
  EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
  EXPECT_EQ(read_bytes(d.file("config.ini")), bad);
}

TEST(startup, failures_before_the_object_exits_1_without_a_window) {
  temp_dir d;
  write_bytes(d.file("build"), "a file where the folder should be");
  running_program p(d.path(), {CORVANE_BINARY});
  EXPECT_EQ(p.wait_exit(20s), std::optional<int>(1));
  EXPECT_FALSE(p.errors().empty());
  EXPECT_FALSE(fs::exists(d.file("config.ini")));
}

// The folder's entries besides the captured output of the programs started in it.
std::vector<std::string> written_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename();
    if (name != "corvane.out" && name != "corvane.err") names.push_back(name);
  }
  return names;
}

// The folder named by --start-folder= is the one the program works in, from
// its first file on; one that is gone ends the start with the box, and
// nothing is written in either folder.
TEST(startup, a_start_folder_argument_is_entered_before_any_file_and_a_missing_one_gets_the_box) {
  temp_dir launched_in, start_folder;
  const std::string folder = start_folder.file("書 庫");
  fs::create_directory(folder);
  {
    running_program p(launched_in.path(), {CORVANE_BINARY, "--start-folder=" + folder, "--background"});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(folder + "/config.ini") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(fs::exists(folder + "/assets/Corvane.ico"));
    EXPECT_TRUE(fs::exists(folder + "/build/data.txt"));
    EXPECT_EQ(read_bytes(folder + "/config.ini"), std::string(books::default_config_text()));
  }
  EXPECT_EQ(written_in(launched_in.path()), std::vector<std::string>{});

  const std::string gone = start_folder.file("gone");
  running_program p(launched_in.path(), {CORVANE_BINARY, "--background", "--start-folder=" + gone});
  ASSERT_TRUE(wait_for_window("錯誤", 20s)) << p.errors();
  EXPECT_TRUE(find_windows("Corvane").empty());
  answer_box("錯誤");
  EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
  EXPECT_EQ(written_in(launched_in.path()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(gone));
}

// Another user's file where the lock goes: the start is refused with a box
// naming the file, then ends; the file stays. Run as an unprivileged user,
// since for root the file's mode would mean nothing.
TEST(startup, a_foreign_lock_file_is_reported_in_a_box_naming_it) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as two users needs root (CI runs as root)";
  temp_dir folder, shared_tmp;
  fs::permissions(folder.path(), fs::perms::all);
  fs::permissions(shared_tmp.path(), fs::perms::all | fs::perms::sticky_bit);  // like /tmp
  const char* old_tmpdir = getenv("TMPDIR");
  const std::string saved_tmpdir = old_tmpdir ? old_tmpdir : "";
  setenv("TMPDIR", shared_tmp.path().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  const test_support::unprivileged_user user = test_support::nobody();
  const std::string lock_file = platform::instance_lock_file(fs::canonical(CORVANE_BINARY).string(), user.uid);
  write_bytes(lock_file, "");  // root's own, mode 0644
  fs::permissions(lock_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);

  running_program p(folder.path(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid),
                                    "--regid=" + std::to_string(user.gid), "--clear-groups", CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("錯誤", 20s)) << p.errors();
  EXPECT_NE(p.errors().find(lock_file), std::string::npos) << p.errors();
  EXPECT_NE(p.errors().find("Permission denied"), std::string::npos) << p.errors();
  EXPECT_TRUE(find_windows("Corvane").empty());
  answer_box("錯誤");
  EXPECT_EQ(p.wait_exit(10s), std::optional<int>(1));
  EXPECT_EQ(read_bytes(lock_file), "");
  EXPECT_FALSE(fs::exists(folder.file("config.ini")));
  if (old_tmpdir) setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  else unsetenv("TMPDIR");
}

// A FIFO named config.ini: the start does not wait for a writer; it ends
// with the start-failure box, as for a folder of that name.
TEST(startup, a_config_ini_that_is_a_fifo_ends_the_start_with_the_box) {
  temp_dir d;
  ASSERT_EQ(mkfifo(d.file("config.ini").c_str(), 0644), 0);
  running_program p(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("錯誤", 20s)) << p.errors();
  answer_box("錯誤");
  EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
  EXPECT_TRUE(fs::is_fifo(d.file("config.ini")));
}

}  // namespace
