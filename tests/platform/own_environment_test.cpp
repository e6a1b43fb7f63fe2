// Variables the program sets for its own libraries stay out of the
// environment of the programs it starts; the user's own values pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/own_environment.h"
#include "platform/linux/spawn_detached.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

bool passed_on(const std::string& entry) {
  for (char* e : platform::detail::environment_for_children())
    if (e && entry == e) return true;
  return false;
}

TEST(own_environment, our_values_serve_us_but_started_programs_see_only_the_users) {
  struct env_case {
    const char* name;
    const char* users;     // the user's value before the program set its own; null: unset
    const char* expected;  // what a started program sees; null: nothing
  };
  const env_case cases[] = {
      {"CORVANE_TEST_UNSET_BEFORE", nullptr, nullptr},
      {"CORVANE_TEST_SET_BY_USER", "theirs", "theirs"},
      {"CORVANE_TEST_EMPTY_BY_USER", "", ""},
  };
  temp_dir d;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.users) setenv(c.name, c.users, 1);
    platform::detail::set_own_variable(c.name, "ours");
    EXPECT_STREQ(std::getenv(c.name), c.users ? c.users : "ours") << "the program's own view";
    EXPECT_EQ(passed_on(std::string(c.name) + "=" + (c.users ? c.users : "ours")), c.users != nullptr);

    // Through a real start: the child writes what it sees.
    const std::string out = d.file(std::string(c.name) + ".txt");
    platform::detail::spawn_detached(
        {"/bin/sh", "-c", std::string("printf '%s' \"${") + c.name + "-<unset>}\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
         out},
        false);
    ASSERT_TRUE(test_support::eventually([&] { return std::filesystem::exists(out); }, 10s));
    std::ifstream in(out);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), c.expected ? c.expected : "<unset>");
  }
  EXPECT_TRUE(passed_on(std::string("PATH=") + std::getenv("PATH"))) << "the rest of the environment passes";
}

}  // namespace
