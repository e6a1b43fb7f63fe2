#pragma once
// Variables the program sets in its own environment for the libraries it
// uses, kept out of the environment of the programs it starts: a started
// book sees the user's environment, not ours.
#include <vector>

namespace platform::detail {

// Sets name=value unless the user has set the name already (theirs wins and
// is passed on). Only while no other thread runs: before the first thread.
void set_own_variable(const char* name, const char* value);

// The environment for a started program: ours without the variables that
// set_own_variable added. The pointers stay valid while the environment is
// not changed again.
std::vector<char*> environment_for_children();

}  // namespace platform::detail
