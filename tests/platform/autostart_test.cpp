// The autostart entry: its exact text, and that a desktop-entry reader gets
// back exactly the program path, "--background" and the folder.
#include "platform/autostart.h"
#include "platform/linux/autostart_entry.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/scratch_folder.h"

namespace {

using platform_test::read_file;
using platform_test::scoped_env;
using platform_test::scratch_folder;

// --- A reader that follows the desktop-entry rules, independent of the writer.

// Undoes the escapes of a string value; any other escape is an error.
std::string unescape_string(const std::string& value) {
  // Copies plain characters; a backslash takes the next character as an escape, so "a\sb" becomes
  // "a b", and "\\" becomes a single backslash.
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    // The pre-increment moves onto the escaped character; a backslash as the last character has
    // nothing to escape and is refused.
    if (++i == value.size()) throw std::runtime_error("lone backslash at the end");
    switch (value[i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: throw std::runtime_error(std::string("unknown escape \\") + value[i]);
    }
  }
  return out;
}

// Replaces "%%" by "%"; the entry must hold no other field code.
std::string expand_percent(const std::string& exec) {
  // For example "100%%" becomes "100%", while "%f" or a trailing lone "%" is refused as a field
  // code.
  std::string out;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] != '%') {
      out += exec[i];
      continue;
    }
    // The check of i + 1 against the size comes first, so a "%" at the very end is never read
    // past.
    if (i + 1 == exec.size() || exec[i + 1] != '%') throw std::runtime_error("unexpected field code");
    out += '%';
    ++i;
  }
  return out;
}

// Splits the command line: blanks separate arguments; inside double quotes
// a backslash escapes only " ` $ and \; a reserved character must be quoted.
std::vector<std::string> split_exec(const std::string& exec) {
  // Only a plain blank separates arguments; tab and newline are in the reserved set, so outside
  // quotes they make the line unreadable.
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> args;
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    // A quoted argument runs up to the next unescaped double quote; the quotes themselves are not
    // kept.
    if (exec[i] == '"') {
      for (++i;; ++i) {
        if (i == exec.size()) throw std::runtime_error("unterminated quote");
        if (exec[i] == '"') break;
        if (exec[i] == '\\') {
          // A backslash may only precede one of the four characters ", `, $ and \; after ++i that
          // character is appended as it is.
          if (i + 1 == exec.size() || std::string("\"`$\\").find(exec[i + 1]) == std::string::npos)
            throw std::runtime_error("bad escape inside quotes");
          ++i;
        } else if (exec[i] == '`' || exec[i] == '$') {
          throw std::runtime_error("unescaped ` or $ inside quotes");
        }
        arg += exec[i];
      }
      // Steps past the closing quote; a quoted argument must end at a blank or at the end of the
      // line.
      ++i;
      if (i < exec.size() && exec[i] != ' ') throw std::runtime_error("text right after a closing quote");
    } else {
      for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (reserved.find(exec[i]) != std::string::npos) throw std::runtime_error("unquoted reserved character");
        arg += exec[i];
      }
    }
    // A quoted empty string still yields an empty argument here.
    args.push_back(arg);
  }
  return args;
}

// Keys of the [Desktop Entry] group, values still escaped.
std::map<std::string, std::string> read_entry(const std::string& text) {
  // Reads line by line; lines before any group header or in other groups are skipped, and comments
  // and empty lines are ignored.
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  std::string line;
  bool in_group = false;
  while (std::getline(lines, line)) {
    // getline has already split on newlines, so any raw control byte left here, such as a tab or
    // CR, means the writer failed to escape it.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) throw std::runtime_error("control character in a line");
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group) continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) throw std::runtime_error("line without '=': " + line);
    // Blanks after '=' are dropped; the key is taken as written up to '='.
    size_t start = line.find_first_not_of(' ', equals + 1);
    // emplace reports false for a key already present, so a repeated key is an error, not a silent
    // overwrite.
    if (!keys.emplace(line.substr(0, equals), start == std::string::npos ? "" : line.substr(start)).second)
      throw std::runtime_error("key twice");
  }
  return keys;
}

std::vector<std::string> exec_arguments(const std::map<std::string, std::string>& keys) {
  // The order matters: the string escapes are undone first, then "%%", then the quoting, so the
  // four backslashes of the file shrink to two and then to one backslash in the argument.
  return split_exec(expand_percent(unescape_string(keys.at("Exec"))));
}

// --- Tests.

class Autostart : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so scratch exists before config_home and entry
  // are built from its path.
  scratch_folder scratch;
  scoped_env config_home{"XDG_CONFIG_HOME", scratch / "config"};
  std::string entry = scratch / "config/autostart/Corvane.desktop";
};

TEST_F(Autostart, EntryForAPlainProgramAndFolder) {
  platform::write_autostart_entry("/opt/corvane/out/Corvane", "/home/reader/corvane");

  EXPECT_EQ(read_file(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvane\n"
            "Exec=\"/opt/corvane/out/Corvane\" --background\n"
            "Path=/home/reader/corvane\n"
            "Terminal=false\n");
}

TEST_F(Autostart, EntryForAFolderWithBlanksQuotesDollarPercentAndBackslash) {
  const std::string folder = R"(/tmp/My "Books" $HOME 100% a\b)";
  platform::write_autostart_entry(folder + "/Corvane", folder);

  EXPECT_EQ(read_file(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvane\n"
            R"(Exec="/tmp/My \\"Books\\" \\$HOME 100%% a\\\\b/Corvane" --background)" "\n"
            R"(Path=/tmp/My "Books" $HOME 100% a\\b)" "\n"
            "Terminal=false\n");
}

TEST_F(Autostart, AReaderGetsBackExactlyTheProgramPathAndFolder) {
  // The folders cover blanks, quotes, shell characters, field codes, backslashes, tab, newline,
  // CR, leading and trailing blanks, non-ASCII text, '=' and brackets, and the root folder.
  const std::string folders[] = {
      "/home/reader/books",
      "/home/reader/my books",
      "/tmp/a\"b'c",
      "/tmp/$HOME/`id`/$(id)",
      "/tmp/100%/x%%y/%f",
      "/tmp/back\\slash\\",
      "/tmp/tab\there",
      "/tmp/line\nbreak",
      "/tmp/carriage\rreturn",
      "/tmp/ blanks at both ends ",
      " leading blank",
      "/tmp/~user/#x;y&z|w<v>(u)*?",
      "/tmp/書籍 資料",
      "/tmp/a=b [c]",
      "/",
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    // The program file may lie elsewhere than the folder it starts in.
    const std::string program = "/opt" + folder + "/out/Corvane";
    platform::write_autostart_entry(program, folder);
    // A throwing reader becomes one failure that prints the entry text, and the loop goes on to
    // the next folder.
    try {
      auto keys = read_entry(read_file(entry));
      EXPECT_EQ(exec_arguments(keys), (std::vector<std::string>{program, "--background"}));
      EXPECT_EQ(unescape_string(keys.at("Path")), folder);
      EXPECT_EQ(keys.at("Type"), "Application");
      EXPECT_EQ(keys.at("Name"), "Corvane");
      EXPECT_EQ(keys.at("Terminal"), "false");
      // Five keys in all: Type, Name, Exec, Path and Terminal, with no extra key.
      EXPECT_EQ(keys.size(), 5u);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "unreadable entry: " << error.what() << "\n" << read_file(entry);
    }
  }
}

TEST(DesktopExecQuote, QuotesOnlyWhatNeedsItAndDoublesPercent) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/corvane", "/usr/bin/corvane"},
      {"--background", "--background"},
      {"a=b,c:d", "a=b,c:d"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"~", "\"~\""},
      {"it's", "\"it's\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"$x`y`", "\"\\$x\\`y\\`\""},
      {"a\\b", "\"a\\\\b\""},
      {"100%", "100%%"},
      {"100% sure", "\"100%% sure\""},
  };
  for (const auto& [argument, quoted] : cases) EXPECT_EQ(platform::desktop_exec_quote(argument), quoted) << argument;
}

// The second call must overwrite the first entry and leave no other file in the autostart folder.
TEST_F(Autostart, AddingAgainReplacesTheEarlierEntry) {
  platform::write_autostart_entry("/first/Corvane", "/first/folder");
  platform::write_autostart_entry("/second/Corvane", "/second/folder");

  auto keys = read_entry(read_file(entry));
  EXPECT_EQ(keys.at("Exec"), "\"/second/Corvane\" --background");
  EXPECT_EQ(keys.at("Path"), "/second/folder");
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(scratch / "config/autostart"))
    names.push_back(file.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Corvane.desktop"});
}

TEST_F(Autostart, MissingFoldersAreCreated) {
  // This inner setting replaces the fixture's XDG_CONFIG_HOME with a path whose
  // a/b/config/autostart folders do not yet exist.
  scoped_env deep("XDG_CONFIG_HOME", scratch / "a/b/config");

  platform::write_autostart_entry("/books/Corvane", "/books");

  EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "a/b/config/autostart/Corvane.desktop"));
}

// A regular file standing where a folder of the entry path belongs makes the write fail with
// ENOTDIR, and the file keeps its text.
TEST_F(Autostart, AFileWhereAFolderBelongsIsAnOsErrorAndIsLeftAlone) {
  struct blocked {
    const char* name;
    std::string file;
  };
  const blocked cases[] = {
      {"autostart folder is a file", scratch / "config/autostart"},
      {"config home is a file", scratch / "config"},
  };
  for (const blocked& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the config folder gives each case the same starting state.
    std::filesystem::remove_all(scratch / "config");
    // Only the blocking file's parent is created, so the file itself sits where a folder is
    // needed.
    std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
    platform_test::write_file(c.file, "keep me");
    try {
      platform::write_autostart_entry("/books/Corvane", "/books");
      ADD_FAILURE() << "written";
    } catch (const platform::os_error& error) {
      EXPECT_EQ(error.number(), ENOTDIR);
    }
    EXPECT_EQ(read_file(c.file), "keep me");
  }
}

TEST_F(Autostart, AFolderNamedLikeTheEntryIsAnOsErrorAndStays) {
  // The folder has content, so it cannot simply be removed or replaced.
  std::filesystem::create_directories(entry + "/inside");

  EXPECT_THROW(platform::write_autostart_entry("/books/Corvane", "/books"), platform::os_error);
  EXPECT_TRUE(std::filesystem::is_directory(entry + "/inside"));
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(scratch / "config/autostart"))
    names.push_back(file.path().filename().string());
  // The listing holds only the folder named like the entry, so no temporary file was left beside
  // it.
  EXPECT_EQ(names, std::vector<std::string>{"Corvane.desktop"}) << "no temporary file left behind";
}

TEST_F(Autostart, AControlCharacterThatNoEntryCanHoldIsRefusedBeforeWriting) {
  // BEL has no escape in a string value and raw control bytes are not allowed in a line, so the
  // entry is refused with runtime_error and no file is written.
  EXPECT_THROW(platform::write_autostart_entry("/opt/Corvane", std::string("/tmp/bell\x07")), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(entry));
}

// With HOME fixed, only XDG_CONFIG_HOME decides the path, and each inner block sets it for that
// block alone.
TEST(AutostartEntryPath, FollowsXdgConfigHomeOrFallsBackToHomeConfig) {
  scoped_env home("HOME", "/home/reader");
  {
    scoped_env config_home("XDG_CONFIG_HOME", "/custom/config");
    EXPECT_EQ(platform::autostart_entry_path(), "/custom/config/autostart/Corvane.desktop");
  }
  {
    // std::nullopt unsets the variable, so the path falls back to HOME/.config.
    scoped_env config_home("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::autostart_entry_path(), "/home/reader/.config/autostart/Corvane.desktop");
  }
  {
    // A relative value is invalid and ignored.
    scoped_env config_home("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(platform::autostart_entry_path(), "/home/reader/.config/autostart/Corvane.desktop");
  }
}

}  // namespace
