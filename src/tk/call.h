#pragma once
// Toolkit calls as argument vectors: one Tcl_Obj per argument, run with
// Tcl_EvalObjv, so data is never read as script.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// A failure reported by the toolkit; what() is the interpreter's message.
class error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string call(std::initializer_list<std::string_view> argv);
std::string call(const std::vector<std::string>& argv);

// Splits / joins a Tcl list without evaluating anything.
std::vector<std::string> split_list(std::string_view list);
std::string join_list(const std::vector<std::string>& items);

}  // namespace tk
