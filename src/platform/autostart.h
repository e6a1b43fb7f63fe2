#pragma once
// Registering the program to start hidden ("--background") when the user logs
// on. On Linux: the XDG autostart entry Corvane.desktop in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), written atomically.
// On Windows: the REG_SZ value "Corvane" under the current user's key
// Software\Microsoft\Windows\CurrentVersion\Run, opened and never created.
#include <string>

namespace platform {

// `root_dir` is the start-up working directory. On Linux the entry starts the
// running program file itself (wherever it lies) with "--background" in that
// folder. Throws on failure.
void add_autostart(const std::string& root_dir);

// The path of the entry add_autostart writes (for tests and messages); on
// Windows the registry key and value name.
std::string autostart_entry_path();

// The command that the logon starts: on Windows the value's data,
// "\"<root_dir>\\Corvane.exe\" --background --start-folder=\"<root_dir>\"",
// since Windows starts it in its system folder; on Linux the entry's Exec
// line, naming the running program file (the entry's Path= gives the folder).
std::string autostart_command(const std::string& root_dir);

// Linux only. Quotes one argument by the desktop-entry rules for Exec=: double quotes
// when it holds a reserved character (with " ` $ \ escaped inside), then
// every "%" doubled. The file's string escapes ("\\" for "\") are added
// on top of the whole Exec value when the entry is written.
std::string desktop_exec_quote(const std::string& argument);

}  // namespace platform
