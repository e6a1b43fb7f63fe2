#pragma once
// C++ callbacks as Tcl commands with generated names. A command belongs to a
// window and is deleted when that window is destroyed.
#include <functional>
#include <string>
#include <vector>

namespace tk {

// args: the words the command was called with, after its name. The returned
// text becomes the command's result. An exception becomes a Tcl error with
// the exception's text (for event bindings the error is reported on stderr
// and the event loop goes on).
using callback = std::function<std::string(const std::vector<std::string>& args)>;

// Returns the new command's name (safe to use as a -command option or a bind
// script: it holds no data).
std::string make_command(const std::string& owner_window, callback fn);

// Convenience wrappers.
std::string make_command(const std::string& owner_window, std::function<void()> fn);
void bind(const std::string& window, const std::string& event, std::function<void()> fn);

// Runs fn once when the window is destroyed.
void on_destroy(const std::string& window, std::function<void()> fn);

// Number of live callback commands (for tests that check they die with their window).
int live_command_count();

}  // namespace tk
