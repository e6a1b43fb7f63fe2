// The tray module: the tray icon through libayatana-appindicator, a
// StatusNotifierItem where a watcher runs, otherwise the library's XEmbed
// stand-in (a GtkStatusIcon), which classic tray hosts show. GTK is started
// on the tray thread and used there only; the toolkit of the windows keeps
// the main thread and its own display connection.
#include "platform/linux/tray_module.h"

#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <string>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct tray_state {
  std::vector<tray_menu_item> menu;
  std::thread::id owner;
  AppIndicator* indicator = nullptr;
  std::vector<GtkWidget*> items;
  std::atomic<bool> connected{false};  // a StatusNotifier watcher took the icon
  std::atomic<bool> embedded{false};   // the XEmbed stand-in sits in a tray
};

using state_ptr = std::shared_ptr<tray_state>;
const char* const state_key = "corvane-tray-state";

// ---- GTK on this thread ----

bool gtk_started() {
  static std::mutex lock;
  static bool locale_left_alone = false;
  std::lock_guard<std::mutex> g(lock);
  if (!locale_left_alone) {
    // The program has chosen its locale already; setlocale from a second
    // thread would race with the first.
    gtk_disable_setlocale();
    locale_left_alone = true;
  }
  return gtk_init_check(nullptr, nullptr);
}

// ---- the icon's picture as a file ----

// The indicator takes its picture by file name, and GDK cannot read every
// icon file that the program's image library opens (PNG-compressed ICO), so
// the opened pixels are handed over as a PNG in the user's runtime folder.
// The file is named after its content: every run with the same picture
// shares one file, and nothing piles up however a run ends.
std::string content_name(const tray_picture& picture) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  for (int v : {picture.width, picture.height})
    for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(v >> (8 * i)));
  for (std::uint8_t b : picture.rgba) mix(b);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return std::string("icon-") + text + ".png";
}

std::string write_picture(const tray_picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
    throw tray_unavailable("the tray icon's picture is empty or malformed");
  const std::filesystem::path folder = std::filesystem::path(g_get_user_runtime_dir()) / "corvane-tray";
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    throw tray_unavailable("cannot make the folder for the tray icon's picture: " + folder.string());
  const std::filesystem::path file = folder / content_name(picture);
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return file.string();

  // Written aside and renamed, so that a run starting at the same moment
  // never reads half a file.
  static std::atomic<unsigned> count{0};
  const std::filesystem::path aside =
      folder / (file.filename().string() + "." + std::to_string(getpid()) + "-" + std::to_string(++count));
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(picture.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                               picture.width, picture.height, picture.width * 4,
                                               nullptr, nullptr);
  GError* error = nullptr;
  gboolean saved = gdk_pixbuf_save(pixbuf, aside.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    std::filesystem::remove(aside, ec);
    throw tray_unavailable("cannot write the tray icon's picture: " + why);
  }
  std::filesystem::rename(aside, file, ec);
  if (ec) {
    std::filesystem::remove(aside, ec);
    throw tray_unavailable("cannot write the tray icon's picture: " + ec.message());
  }
  return file.string();
}

// ---- an indicator that tells when its XEmbed stand-in is in a tray ----

AppIndicatorClass* indicator_parent_class = nullptr;

tray_state* state_of(gpointer indicator) {
  return static_cast<tray_state*>(g_object_get_data(G_OBJECT(indicator), state_key));
}

void on_embedded_changed(GtkStatusIcon* icon, GParamSpec*, gpointer indicator) {
  // GtkStatusIcon is deprecated, but it is what the indicator falls back to.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const bool in_a_tray = gtk_status_icon_is_embedded(icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (auto* s = state_of(indicator)) s->embedded = in_a_tray;
}

GtkStatusIcon* fallback_with_watch(AppIndicator* indicator) {
  GtkStatusIcon* icon = indicator_parent_class->fallback ? indicator_parent_class->fallback(indicator) : nullptr;
  if (icon) {
    g_signal_connect(icon, "notify::embedded", G_CALLBACK(on_embedded_changed), indicator);
    on_embedded_changed(icon, nullptr, indicator);
  }
  return icon;
}

void unfallback_with_watch(AppIndicator* indicator, GtkStatusIcon* icon) {
  g_signal_handlers_disconnect_by_func(icon, reinterpret_cast<gpointer>(on_embedded_changed), indicator);
  if (auto* s = state_of(indicator)) s->embedded = false;
  if (indicator_parent_class->unfallback) indicator_parent_class->unfallback(indicator, icon);
}

void watched_indicator_class_init(gpointer klass, gpointer) {
  indicator_parent_class = APP_INDICATOR_CLASS(g_type_class_peek_parent(klass));
  auto* k = APP_INDICATOR_CLASS(klass);
  k->fallback = fallback_with_watch;
  k->unfallback = unfallback_with_watch;
}

GType watched_indicator_type() {
  static GType type = g_type_register_static_simple(
      APP_INDICATOR_TYPE, "CorvaneWatchedIndicator", sizeof(AppIndicatorClass),
      watched_indicator_class_init, sizeof(AppIndicator), nullptr, GTypeFlags(0));
  return type;
}

void on_connection_changed(AppIndicator* indicator, gboolean connected, gpointer) {
  if (auto* s = state_of(indicator)) s->connected = connected;
}

// ---- the session bus, with a time-out ----

// GDBus waits for the session bus's handshake with no time-out, and the
// indicator waits for GDBus before it falls back to its XEmbed icon: a bus
// that accepts and never answers would keep the icon out of every tray. The
// connection is asked for here first, so the indicator's request joins this
// one, which gives up after a few seconds; the indicator then hears that
// there is no bus and falls back.
constexpr guint session_bus_wait_s = 5;

struct bus_request {
  GCancellable* cancellable;
  guint timer;  // 0 once it has fired
};

gboolean give_up_on_bus(gpointer data) {
  auto* request = static_cast<bus_request*>(data);
  request->timer = 0;
  g_cancellable_cancel(request->cancellable);
  return G_SOURCE_REMOVE;
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<bus_request*>(data);
  // Kept for the process's life when it came: the indicator shares it.
  (void)g_bus_get_finish(result, nullptr);
  if (request->timer) g_source_remove(request->timer);
  g_object_unref(request->cancellable);
  delete request;
}

void ask_for_session_bus_with_time_out() {
  auto* request = new bus_request{g_cancellable_new(), 0};
  request->timer = g_timeout_add_seconds(session_bus_wait_s, give_up_on_bus, request);
  g_bus_get(G_BUS_TYPE_SESSION, request->cancellable, on_session_bus, request);
}

// ---- the menu ----

struct item_ref {
  state_ptr owner;
  std::size_t index;
};

void drop_item_ref(gpointer data, GClosure*) { delete static_cast<item_ref*>(data); }

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* ref = static_cast<item_ref*>(data);
  run_menu_action(ref->owner->menu.at(ref->index));
}

// ---- work handed to the tray thread ----

// The work itself waits in a queue of our own: glib's locks are invisible to
// a thread checker, so a hand-over through the idle source's data alone reads
// as a race there.
std::mutex handed_lock;
std::deque<std::function<void()>> handed_work;

gboolean run_once(gpointer) {
  std::function<void()> work;
  {
    std::lock_guard<std::mutex> g(handed_lock);
    work = std::move(handed_work.front());
    handed_work.pop_front();
  }
  work();
  return G_SOURCE_REMOVE;
}

// One idle source per piece of work, each taking the oldest, so they run in
// the order they were posted.
void post_to_tray(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> g(handed_lock);
    handed_work.push_back(std::move(work));
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, nullptr, nullptr);
}

class gtk_icon final : public tray_module::icon {
 public:
  gtk_icon(const std::string& name, const std::string& title, const tray_picture& picture,
           std::vector<tray_menu_item> menu);
  void run() override;
  bool shown() const override { return state_->connected || state_->embedded; }
  void stop() override;
  std::vector<std::string> menu_texts() override;
  void press_item(std::size_t index) override;

 private:
  state_ptr state_ = std::make_shared<tray_state>();
};

gtk_icon::gtk_icon(const std::string& name, const std::string& title, const tray_picture& picture,
                   std::vector<tray_menu_item> menu) {
  state_->menu = std::move(menu);
  state_->owner = std::this_thread::get_id();
  if (!gtk_started()) throw tray_unavailable("no display for the tray icon");
  const std::string picture_file = write_picture(picture);
  ask_for_session_bus_with_time_out();

  GtkWidget* gtk_menu = gtk_menu_new();
  for (std::size_t i = 0; i < state_->menu.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(state_->menu[i].text.c_str());
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new item_ref{state_, i},
                          drop_item_ref, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu), item);
    state_->items.push_back(item);
  }
  gtk_widget_show_all(gtk_menu);

  gpointer made = g_object_new(watched_indicator_type(), "id", name.c_str(), "category", "ApplicationStatus",
                               "icon-name", picture_file.c_str(), nullptr);
  if (!made) throw tray_unavailable("the tray indicator could not be made");
  auto* indicator = APP_INDICATOR(made);
  // The indicator keeps the state as long as it lives; its callbacks look
  // the state up by the plain pointer.
  g_object_set_data_full(G_OBJECT(indicator), "corvane-tray-state-owner", new state_ptr(state_),
                         [](gpointer p) { delete static_cast<state_ptr*>(p); });
  g_object_set_data(G_OBJECT(indicator), state_key, state_.get());
  g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed),
                   nullptr);
  app_indicator_set_title(indicator, title.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(gtk_menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  state_->indicator = indicator;
}

void gtk_icon::run() {
  if (std::this_thread::get_id() != state_->owner)
    throw std::logic_error("a tray icon runs on the thread that made it");
  gtk_main();
}

void gtk_icon::stop() {
  post_to_tray([s = state_] {
    app_indicator_set_status(s->indicator, APP_INDICATOR_STATUS_PASSIVE);
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

std::vector<std::string> gtk_icon::menu_texts() {
  auto read = [s = state_] {
    std::vector<std::string> texts;
    for (GtkWidget* item : s->items) {
      const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
      texts.emplace_back(label ? label : "");
    }
    return texts;
  };
  if (std::this_thread::get_id() == state_->owner) return read();
  auto answer = std::make_shared<std::promise<std::vector<std::string>>>();
  auto result = answer->get_future();
  post_to_tray([answer, read] { answer->set_value(read()); });
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    throw std::runtime_error("the tray icon's loop does not run");
  return result.get();
}

void gtk_icon::press_item(std::size_t index) {
  if (index >= state_->items.size()) throw std::out_of_range("no such tray menu item");
  post_to_tray([s = state_, index] { gtk_menu_item_activate(GTK_MENU_ITEM(s->items[index])); });
}

}  // namespace
}  // namespace platform

// ---- the module's entry points ----

extern "C" __attribute__((visibility("default"))) bool corvane_tray_start_toolkit() {
  return platform::gtk_started();
}

extern "C" __attribute__((visibility("default"))) platform::tray_module::icon* corvane_tray_make_icon(
    const std::string& name, const std::string& title, const platform::tray_picture& picture,
    std::vector<platform::tray_menu_item>* menu, std::string* why) {
  try {
    return new platform::gtk_icon(name, title, picture, std::move(*menu));
  } catch (const std::exception& e) {
    *why = e.what();
  } catch (...) {
    *why = "the tray icon could not be made";
  }
  return nullptr;
}
