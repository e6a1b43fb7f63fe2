/*
 * Checks that os_error_from_errno keeps the errno value as number() and builds what() as "[Errno
 * N] message" from the English system text, also for a number the system does not know.
 */
#include "platform/os_error.h"

#include <errno.h>

#include <gtest/gtest.h>

namespace {

TEST(OsError, CarriesTheNumberAndTheEnglishSystemMessage) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "[Errno 2] No such file or directory"},
      {EACCES, "[Errno 13] Permission denied"},
      {ENOEXEC, "[Errno 8] Exec format error"},
      {ENOTDIR, "[Errno 20] Not a directory"},
      {9999, "[Errno 9999] Unknown error 9999"},
  };
  for (const auto& [number, text] : cases) {
    platform::os_error error = platform::os_error_from_errno(number);
    EXPECT_EQ(error.number(), number);
    EXPECT_STREQ(error.what(), text);
  }
}

}  // namespace
