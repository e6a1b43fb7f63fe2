#include "platform/autostart.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/program_file.h"
#include "platform/os_error.h"

namespace platform {

namespace {

std::string home_directory() {
  const char* home = getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (found == nullptr) throw os_error_from_errno(rc != 0 ? rc : ENOENT);
  return entry.pw_dir;
}

std::string config_home() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  const char* value = getenv("XDG_CONFIG_HOME");
  if (value != nullptr && value[0] == '/') return value;
  return home_directory() + "/.config";
}

// Creates `folder` and its missing parents (mode 0700, as the base-directory
// rules ask); an existing non-folder on the way is an error.
void make_folders(const std::string& folder) {
  for (std::string::size_type slash = 0; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    std::string part = folder.substr(0, slash);
    if (part.ends_with('/')) continue;  // a doubled slash
    struct stat info;
    if (stat(part.c_str(), &info) != 0) {
      if (errno != ENOENT) throw os_error_from_errno(errno);
      if (mkdir(part.c_str(), 0700) == 0) continue;
      // Made meanwhile by someone else: look again below.
      if (errno != EEXIST || stat(part.c_str(), &info) != 0) throw os_error_from_errno(errno);
    }
    if (!S_ISDIR(info.st_mode)) throw os_error_from_errno(ENOTDIR);
  }
}

bool is_unwritable_control(unsigned char c) {
  return (c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F;
}

// The escapes of a desktop-entry string value. Spaces at either end become
// \s so that no reader can trim them away.
std::string escape_string_value(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (is_unwritable_control(c))
      throw std::runtime_error("a control character cannot be written in a desktop entry");
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ': out += (i == 0 || i + 1 == value.size()) ? "\\s" : " "; break;
      default: out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string desktop_exec_quote(const std::string& argument) {
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  if (argument.empty() || argument.find_first_of(reserved) != std::string::npos) {
    quoted += '"';
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  } else {
    quoted = argument;
  }
  // "%" starts a field code; a literal one is written twice.
  std::string out;
  for (char c : quoted) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string autostart_entry_path() { return config_home() + "/autostart/Corvane.desktop"; }

namespace {

// The program is always quoted: an argument without reserved characters
// means the same inside double quotes.
std::string exec_line(const std::string& program_file) {
  std::string program = desktop_exec_quote(program_file);
  if (program.front() != '"') program = '"' + program + '"';
  return program + " --background";
}

}  // namespace

std::string autostart_command(const std::string&) { return exec_line(running_program_file()); }

void write_autostart_entry(const std::string& program_file, const std::string& start_folder) {
  std::string exec = exec_line(program_file);
  std::string entry = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Corvane\n"
                      "Exec=" + escape_string_value(exec) + "\n"
                      "Path=" + escape_string_value(start_folder) + "\n"
                      "Terminal=false\n";
  std::string path = autostart_entry_path();
  make_folders(path.substr(0, path.rfind('/')));
  write_file_atomically(path, entry);
}

void add_autostart(const std::string& root_dir) { write_autostart_entry(running_program_file(), root_dir); }

}  // namespace platform
