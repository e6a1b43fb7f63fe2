#pragma once
// Tcl variables (text variables, list variables), set and read without
// evaluating their content.
#include <string>
#include <vector>

namespace tk {

std::string new_var_name(const std::string& base);  // unique global name
void set_var(const std::string& name, const std::string& value);
std::string get_var(const std::string& name);
void set_list_var(const std::string& name, const std::vector<std::string>& items);
std::vector<std::string> get_list_var(const std::string& name);

}  // namespace tk
