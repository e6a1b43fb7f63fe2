#pragma once
// Registering the program to start hidden ("--background") when the user logs
// on. On Linux: the XDG autostart entry Corvane.desktop in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), written atomically.
#include <string>

namespace platform {

// The entry starts `program_file` (always quoted) with "--background" in
// `start_folder`. Throws on failure.
void add_autostart(const std::string& program_file, const std::string& start_folder);

// The path of the entry add_autostart writes (for tests and messages).
std::string autostart_entry_path();

// Quotes one argument by the desktop-entry rules for Exec=: double quotes
// when it holds a reserved character or `always` is set (with " ` $ \
// escaped inside), then every "%" doubled. The file's string escapes ("\\"
// for "\") are added on top of the whole Exec value when the entry is
// written.
std::string desktop_exec_quote(const std::string& argument, bool always = false);

}  // namespace platform
