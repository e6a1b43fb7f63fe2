// The tray icon, through the tray module (platform/linux/tray_gtk.cpp). The
// module and the GTK libraries behind it are loaded by the tray thread when it
// starts the tray, so nothing on the way to the main window waits for them.
#include "platform/tray.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/linux/own_environment.h"
#include "platform/linux/tray_module.h"

namespace platform {

struct tray_icon::state {
  std::unique_ptr<tray_module::icon> icon;
};

namespace {

struct loaded_module {
  tray_module::start_toolkit_fn start_toolkit = nullptr;
  tray_module::make_icon_fn make_icon = nullptr;
  std::string why;  // why it could not be loaded
};

std::string program_folder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

// Beside the program file; a program built but not yet copied anywhere (the
// tests, the benchmarks) finds it in its build folder.
std::vector<std::string> module_candidates() {
  std::vector<std::string> paths;
  if (const std::string folder = program_folder(); !folder.empty())
    paths.push_back(folder + "/" + tray_module::file_name);
#ifdef CORVANE_TRAY_MODULE_BUILD_DIR
  paths.push_back(std::string(CORVANE_TRAY_MODULE_BUILD_DIR) + "/" + tray_module::file_name);
#endif
  return paths;
}

const loaded_module& tray_module_once() {
  static loaded_module module;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const std::string& path : module_candidates()) {
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) continue;
      // Kept for the life of the process: the icon and its threads live as long.
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* error = dlerror();
        module.why = error ? error : ("cannot load " + path);
        return;
      }
      module.start_toolkit = reinterpret_cast<tray_module::start_toolkit_fn>(
          dlsym(handle, tray_module::start_toolkit_symbol));
      module.make_icon = reinterpret_cast<tray_module::make_icon_fn>(dlsym(handle, tray_module::make_icon_symbol));
      if (!module.start_toolkit || !module.make_icon) {
        module.start_toolkit = nullptr;
        module.make_icon = nullptr;
        module.why = path + " is not the tray module of this program";
      }
      return;
    }
    module.why = std::string("the tray module ") + tray_module::file_name + " is missing";
  });
  return module;
}

}  // namespace

void prepare_tray_toolkit() {
  // GTK reads these switches from the environment as it starts; the tray
  // thread starts GTK while other threads run, so they are set here, before
  // any of them. Without OpenGL GTK does not probe a driver as it opens its
  // display. Without the accessibility bridge it does not wait on the
  // session bus with no time-out: a bus that accepts and never answers
  // would hold the tray thread for good, and a tray icon's menu has no use
  // for the bridge.
  detail::set_own_variable("GDK_GL", "disable");
  detail::set_own_variable("NO_AT_BRIDGE", "1");
}

bool start_tray_toolkit() {
  const loaded_module& module = tray_module_once();
  return module.start_toolkit && module.start_toolkit();
}

tray_icon::tray_icon(const std::string& name, const std::string& title, const tray_picture& picture,
                     std::vector<tray_menu_item> menu)
    : state_(std::make_shared<state>()) {
  const loaded_module& module = tray_module_once();
  if (!module.make_icon) throw tray_unavailable(module.why);
  std::string why;
  state_->icon.reset(module.make_icon(name, title, picture, &menu, &why));
  if (!state_->icon) throw tray_unavailable(why);
}

tray_icon::~tray_icon() = default;

void tray_icon::run() { state_->icon->run(); }

bool tray_icon::shown() const { return state_->icon->shown(); }

void tray_icon::stop() { state_->icon->stop(); }

std::vector<std::string> tray_icon::menu_texts() { return state_->icon->menu_texts(); }

void tray_icon::press_item(std::size_t index) { state_->icon->press_item(index); }

}  // namespace platform
