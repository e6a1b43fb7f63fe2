#pragma once
// The XDG autostart entry itself, apart from where its program comes from.
#include <string>

namespace platform {

// Writes Corvane.desktop: Exec= `program_file` (always quoted) and
// "--background", Path= `start_folder`. Throws on failure.
void write_autostart_entry(const std::string& program_file, const std::string& start_folder);

}  // namespace platform
