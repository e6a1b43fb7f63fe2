// Starting a book on Windows: CreateProcessW from the path alone, quoted so
// that the book gets exactly one argument, in the launcher's working folder;
// a refusal of the system is an os_error with its number and message.
#include "platform/process.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/record_run_log.h"
#include "platform/windows/command_line.h"
#include "scratch.h"
#include "support/eventually.h"

namespace {

using windows_test::scratch;

// The recorder copied to `path`, so that the book's own name can hold blanks,
// quotes' neighbours and Chinese characters.
void place_book(const std::string& path) {
  // Both paths go through path_from_utf8, so names with blanks, ampersands or Chinese characters
  // reach the file system unchanged; overwrite_existing lets a name be placed again over an
  // earlier copy.
  std::filesystem::copy_file(path_from_utf8(CORVANE_RECORD_START), path_from_utf8(path),
                             std::filesystem::copy_options::overwrite_existing);
}

// start_program returns without waiting for the child, so this re-reads and re-parses the whole
// log until it holds at_least records; it returns the last parse, and callers check the exact
// count themselves.
std::vector<record_run_log::run_record> records_in(const std::string& log, std::size_t at_least) {
  std::vector<record_run_log::run_record> records;
  test_support::eventually([&] {
    records = record_run_log::parse(windows_test::read_file(log));
    return records.size() >= at_least;
  });
  return records;
}

class StartProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = folder_ / "runs.log";
    // The started book inherits both variables: RECORD_RUN_OUT names the log the recorder appends
    // to, and the non-ASCII RECORD_RUN_MARK shows whether the environment arrives intact.
    SetEnvironmentVariableW(L"RECORD_RUN_OUT", platform::windows::to_wide(log_).c_str());
    SetEnvironmentVariableW(L"RECORD_RUN_MARK", L"inherited 環境");
    // The launcher's folder is saved for TearDown, then the scratch folder becomes current, which
    // is the cwd every record must show.
    wchar_t here[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, here);
    previous_ = here;
    SetCurrentDirectoryW(platform::windows::to_wide(folder_.path()).c_str());
  }
  void TearDown() override { SetCurrentDirectoryW(previous_.c_str()); }

  // folder_ is destroyed after TearDown has restored the old current directory, so the scratch
  // folder is no longer the working folder when it is removed.
  scratch folder_{"process"};
  std::string log_;
  std::wstring previous_;
};

TEST_F(StartProgram, TheBookGetsItsPathAsItsOnlyArgumentInTheLaunchersFolder) {
  // The cases cover blanks, an ampersand and parentheses, Chinese characters, and a book inside
  // "sub dir", whose own folder differs from the working folder.
  const std::pair<std::string, std::string> cases[] = {
      {"", "plain.exe"}, {"", "with blanks & (parens).exe"}, {"", "電子書 一.exe"}, {"sub dir", "book.exe"}};
  for (const auto& [subfolder, name] : cases) {
    SCOPED_TRACE(name);
    const std::string folder = subfolder.empty() ? folder_.path() : folder_ / subfolder;
    windows_test::make_folder(folder);
    const std::string book = folder + "\\" + name;
    place_book(book);
    // The log is shared by every case, so the records already present are counted and each case
    // waits for exactly one more.
    const std::size_t before = record_run_log::parse(windows_test::read_file(log_)).size();

    platform::start_program(book);

    auto records = records_in(log_, before + 1);
    ASSERT_EQ(records.size(), before + 1);
    const auto& run = records.back();
    // The whole path must come back as one element, so the quoting has to survive the runtime's
    // split.
    EXPECT_EQ(run.argv, std::vector<std::string>{book});
    // Even for "sub dir\book.exe", cwd is folder_.path(): the book runs in the launcher's folder,
    // not its own.
    EXPECT_EQ(run.cwd, folder_.path());
    EXPECT_EQ(run.mark, std::optional<std::string>("inherited 環境"));
  }
}

TEST_F(StartProgram, StartingTwiceStartsTwoProcesses) {
  const std::string book = folder_ / "twice.exe";
  place_book(book);
  platform::start_program(book);
  platform::start_program(book);
  auto records = records_in(log_, 2);
  ASSERT_EQ(records.size(), 2u);
  // Different pids show that each call started its own process.
  EXPECT_NE(records[0].pid, records[1].pid);
}

TEST_F(StartProgram, WhatTheSystemRefusesIsAnOsErrorAndNothingRuns) {
  windows_test::write_file(folder_ / "manual.pdf", "%PDF-1.4 not a program");
  windows_test::make_folder(folder_ / "a folder.exe");
  place_book(folder_ / "real.exe");
  // Each case must be refused: a missing file, a document, a folder whose name ends in .exe, an
  // empty path, and a path with a NUL inside.
  const std::string cases[] = {
      folder_ / "missing.exe",
      folder_ / "manual.pdf",      // a document is not handed to its viewer
      folder_ / "a folder.exe",
      "",
      folder_ / "real" + std::string(1, '\0') + ".exe",  // the API would read the NUL as the end
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    try {
      platform::start_program(path);
      ADD_FAILURE() << "started";
    } catch (const platform::os_error& error) {
      EXPECT_NE(error.number(), 0);
      // rfind with position 0 checks for a prefix; for a number of 2, the message must begin with
      // "[WinError 2] ".
      EXPECT_EQ(std::string(error.what()).rfind("[WinError " + std::to_string(error.number()) + "] ", 0), 0u)
          << error.what();
    }
  }
  // Every record has an argc= line, so its absence shows that none of the refused cases ran.
  EXPECT_EQ(windows_test::read_file(log_).find("argc="), std::string::npos);
}

TEST(QuoteArgument, TheRuntimeSplitsTheQuotedTextBackIntoTheSameArgument) {
  // The hard cases are the empty argument, a trailing backslash, an embedded quote, backslashes
  // just before a quote, a UNC path and a tab.
  const std::wstring cases[] = {L"plain",         L"",           L"two words",         L"C:\\Program Files\\a.exe",
                                L"ends with\\",   L"quote\"in",  L"back\\\\\"quote",    L"\\\\server\\share\\b k.exe",
                                L"tab\there",     L"中文 路徑"};
  for (const std::wstring& argument : cases) {
    std::wstring line = L"program.exe " + platform::windows::quote_argument(argument);
    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(count, 2) << platform::windows::to_utf8(line);
    // split[1] is read only when it exists.
    if (count == 2) {
      EXPECT_EQ(std::wstring(split[1]), argument) << platform::windows::to_utf8(line);
    }
    // The array from CommandLineToArgvW is freed with LocalFree.
    LocalFree(split);
  }
  // A path with no blank or quote stays bare.
  EXPECT_EQ(platform::windows::quote_argument(L"C:\\books\\a.exe"), L"C:\\books\\a.exe");
  EXPECT_EQ(platform::windows::quote_argument(L"C:\\my books\\"), L"\"C:\\my books\\\\\"");
}

}  // namespace
