// The cache's log of failed files on Windows: in the ANSI code page while it
// holds every line (Big5 under code page 950), else UTF-8 after a byte-order
// mark, so that the Chinese words and the names of the failed files stay
// readable under a Western code page. The test run starts this program once
// per code page.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dialogs/cache_window.h"
#include "scratch.h"
#include "support/awaited_thread.h"
#include "support/dialog_recorder.h"
#include "tk/event_loop.h"
#include "tk/interp.h"
#include "tk/widgets.h"

namespace {

using windows_test::scratch;

// Opened with no sharing: every copy of the file fails while it is held.
class held_file {
 public:
  explicit held_file(const std::string& path)
      : handle_(CreateFileW(platform::windows::to_wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~held_file() {
    if (ok()) CloseHandle(handle_);
  }
  held_file(const held_file&) = delete;
  held_file& operator=(const held_file&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The lines of a log: each ends with CR LF.
int line_count(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

TEST(CacheLog, NamesEveryFailedFileReadablyInTheCodePage) {
  const UINT code_page = GetACP();
  if (const char* expected = std::getenv("CORVANE_EXPECT_ACP"))
    ASSERT_EQ(code_page, static_cast<UINT>(std::atoi(expected)));
  if (code_page != 1252 && code_page != 950) GTEST_SKIP() << "no expectation for code page " << code_page;

  tk::create_interp();
  auto boxes = std::make_shared<dialog_recorder>();
  tk::set_dialogs(boxes);
  scratch root("cache-log");
  windows_test::make_folder(root / "MyBook");
  windows_test::write_file(root / "MyBook\\甲.txt", "a");
  windows_test::write_file(root / "MyBook\\乙.txt", "b");
  windows_test::write_file(root / "MyBook\\ok.txt", "c");
  held_file first(root / "MyBook\\甲.txt"), second(root / "MyBook\\乙.txt");
  ASSERT_TRUE(first.ok() && second.ok());

  const std::string window = tk::make_toplevel(".", "緩存電子書檔案", "500x320");
  std::atomic<bool> done{false};
  std::future<void> run = test_support::start_awaited_thread([&] {
    dialogs::do_cache(root / "MyBook", root / "cache", window, root.path());
    done = true;
  });
  const auto deadline = GetTickCount64() + 60000;
  while (!done && GetTickCount64() < deadline) {
    tk::process_pending_events();
    Sleep(2);
  }
  ASSERT_TRUE(done) << "the copy did not end";
  run.get();
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"warning", "警告", "某些文件緩存失敗。"},
                                                       {"warning", "警告", "請檢查logs/error.txt以獲得更多資訊。"}}));

  const std::string log = windows_test::read_file(root / "logs\\error.txt");
  // The scratch folder's path is plain ASCII: the same bytes in both.
  const std::string source = root / "MyBook\\";
  std::string failed, error, first_name, second_name;
  if (code_page == 950) {
    // Big5: 無法移動檔案, 錯誤, 甲, 乙; no byte-order mark.
    failed = "\xb5\x4c\xaa\x6b\xb2\xbe\xb0\xca\xc0\xc9\xae\xd7";
    error = "\xbf\xf9\xbb\x7e";
    first_name = "\xa5\xd2";
    second_name = "\xa4\x41";
    EXPECT_NE(log.substr(0, 3), "\xef\xbb\xbf");
  } else {
    // Code page 1252 holds none of the Chinese: UTF-8 with its mark.
    failed = "無法移動檔案";
    error = "錯誤";
    first_name = "甲";
    second_name = "乙";
    EXPECT_EQ(log.substr(0, 3), "\xef\xbb\xbf");
  }
  for (const std::string& name : {first_name, second_name}) {
    const std::string line = failed + " " + source + name + ".txt " + error + ": [WinError 32]";
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
  }
  EXPECT_EQ(log.find('?'), std::string::npos) << log;
  EXPECT_EQ(line_count(log), 2) << log;
}

}  // namespace
