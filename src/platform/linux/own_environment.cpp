/*
 * Sets variables for the program's own libraries and records their names, so that
 * environment_for_children can filter them back out of environ under the same lock.
 */
#include "platform/linux/own_environment.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

extern char** environ;

namespace platform::detail {
namespace {

std::mutex added_lock;
std::vector<std::string> added;  // "NAME=" of each variable we added

}  // namespace

void set_own_variable(const char* name, const char* value) {
  // A name the user already set is never recorded, so children keep the user's value.
  if (std::getenv(name) != nullptr) return;
  if (::setenv(name, value, 1) != 0) return;  // without it the library only does more work
  std::lock_guard<std::mutex> g(added_lock);
  added.push_back(std::string(name) + "=");
}

std::vector<char*> environment_for_children() {
  std::lock_guard<std::mutex> g(added_lock);
  std::vector<char*> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool ours = false;
    // The recorded "NAME=" includes the '=', so a recorded PATH does not also drop PATHX.
    for (const std::string& prefix : added)
      if (std::strncmp(*entry, prefix.data(), prefix.size()) == 0) ours = true;
    if (!ours) out.push_back(*entry);
  }
  out.push_back(nullptr);
  return out;
}

}  // namespace platform::detail
