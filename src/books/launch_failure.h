#pragma once
// The error box text of a book that could not be started, shared by the
// book windows and the scheduler.
#include <string>

namespace books {

inline std::string launch_failure_text(const std::string& book_name, const std::string& reason) {
  return "無法開啟電子書 " + book_name + " \n 未知錯誤: " + reason;
}

}  // namespace books
