/*
 * Returns the text after the option from the first matching argument; later matches are ignored.
 */
#include "common/start_folder.h"

std::optional<std::string> start_folder_argument(const std::vector<std::string>& args) {
  for (const std::string& argument : args)
    if (argument.starts_with(start_folder_option)) return argument.substr(start_folder_option.size());
  return std::nullopt;
}
