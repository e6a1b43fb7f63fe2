// The autostart entry started the way a desktop starts it at login (GLib's
// desktop-app-info launch): the program comes up with its window hidden, in
// the folder the entry names, though its file lies elsewhere.
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/desktop_driver.h"
#include "platform/autostart.h"
#include "platform/linux/autostart_entry.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

namespace {

void remember_pid(GDesktopAppInfo*, GPid pid, gpointer out) { *static_cast<pid_t*>(out) = pid; }

std::vector<std::string> command_line_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\0', start);
    args.push_back(bytes.substr(start, end - start));
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  return args;
}

TEST(autostart_e2e, the_launched_entry_starts_the_program_hidden_in_its_folder) {
  temp_dir scratch;
  const std::string folder = scratch.file("my books");  // a blank, so the quoting matters
  fs::create_directory(folder);
  const std::string config_home = scratch.file("xdg");
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_value = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  const std::string program = fs::canonical(CORVANE_BINARY).string();
  platform::write_autostart_entry(program, folder);
  const std::string entry = platform::autostart_entry_path();
  if (saved) setenv("XDG_CONFIG_HOME", saved_value.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");

  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr) << "GLib cannot read the entry:\n" << read_bytes(entry);
  // The program's output goes to files, so the test can read its lines.
  const std::string out_file = scratch.file("corvane.out"), err_file = scratch.file("corvane.err");
  const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  ASSERT_GE(err, 0);
  GAppLaunchContext* context = g_app_launch_context_new();
  pid_t pid = 0;
  GError* error = nullptr;
  const gboolean launched = g_desktop_app_info_launch_uris_as_manager_with_fds(
      info, nullptr, context, G_SPAWN_SEARCH_PATH, nullptr, nullptr, remember_pid, &pid, -1, out, err, &error);
  const std::string failure = error ? error->message : "";
  if (error) g_error_free(error);
  close(out);
  close(err);
  g_object_unref(context);
  g_object_unref(info);
  ASSERT_TRUE(launched) << failure;
  ASSERT_GT(pid, 0);

  // Up once it has made its configuration file in that folder and its main
  // window exists.
  EXPECT_TRUE(eventually([&] { return fs::exists(folder + "/config.ini") && !find_windows("Corvane").empty(); }))
      << "the program did not come up in " << folder;
  std::error_code ignored;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ignored), fs::path(folder));
  EXPECT_EQ(command_line_of(pid), (std::vector<std::string>{program, "--background"}));
  // The tray thread's line comes once the event loop runs: a window that
  // were shown would have been mapped by then.
  EXPECT_TRUE(eventually([&] { return read_bytes(out_file).find("[info]背景程式已創建\n") != std::string::npos; }))
      << read_bytes(out_file) << read_bytes(err_file);
  EXPECT_TRUE(find_windows("Corvane", true).empty()) << "the main window is shown";
  screenshot("autostart_hidden");

  kill(pid, SIGTERM);
  EXPECT_TRUE(eventually([&] { return waitpid(pid, nullptr, WNOHANG) == pid || kill(pid, 0) != 0; }));
}

}  // namespace
