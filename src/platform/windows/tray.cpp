// The tray icon in the Windows notification area through Shell_NotifyIconW.
// The thread that makes the icon owns a hidden window that receives the
// icon's messages; run() is that thread's message loop, and every menu
// action runs there, one at a time.
#include "platform/tray.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/windows/wide_text.h"

namespace platform {

struct tray_icon::state {
  std::vector<tray_menu_item> menu;
  std::thread::id owner;
  HWND window = nullptr;
  HMENU popup = nullptr;
  HICON icon = nullptr;
  std::wstring tip;
  std::atomic<bool> added{false};  // the notification area holds the icon
};

namespace {

constexpr UINT icon_message = WM_APP + 1;  // the icon's mouse events
constexpr UINT stop_message = WM_APP + 2;
constexpr UINT_PTR retry_timer = 1;
constexpr UINT first_item_id = 1000;
const wchar_t* const window_class = L"CorvaneTrayWindow";

UINT taskbar_created() {
  // Sent to every top-level window when the notification area starts anew
  // (Explorer restarted): the icon must be added again.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

NOTIFYICONDATAW icon_data(const tray_icon::state& s) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = s.window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = icon_message;
  data.hIcon = s.icon;
  const std::size_t length = std::min(s.tip.size(), std::size(data.szTip) - 1);
  std::copy_n(s.tip.begin(), length, data.szTip);
  return data;
}

void add_icon(tray_icon::state& s) {
  NOTIFYICONDATAW data = icon_data(s);
  if (Shell_NotifyIconW(NIM_ADD, &data)) {
    s.added = true;
    KillTimer(s.window, retry_timer);
  } else {
    // At logon the notification area may not be there yet: try again.
    SetTimer(s.window, retry_timer, 1000, nullptr);
  }
}

void remove_icon(tray_icon::state& s) {
  NOTIFYICONDATAW data = icon_data(s);
  Shell_NotifyIconW(NIM_DELETE, &data);
  s.added = false;
}

void run_action(tray_icon::state& s, std::size_t index) {
  if (index < s.menu.size()) run_menu_action(s.menu[index]);
}

void show_menu(tray_icon::state& s) {
  POINT at;
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks
  // elsewhere; the empty message after it makes the closing take effect.
  SetForegroundWindow(s.window);
  UINT chosen = static_cast<UINT>(TrackPopupMenuEx(s.popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                   at.x, at.y, s.window, nullptr));
  PostMessageW(s.window, WM_NULL, 0, 0);
  if (chosen >= first_item_id) run_action(s, chosen - first_item_id);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<tray_icon::state*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (s == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == icon_message) {
    // Only the right button opens the menu; there is no default item.
    if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) show_menu(*s);
    return 0;
  }
  if (message == taskbar_created() && taskbar_created() != 0) {
    s->added = false;
    add_icon(*s);
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) >= first_item_id) run_action(*s, LOWORD(wparam) - first_item_id);
      return 0;
    case WM_TIMER:
      if (wparam == retry_timer && !s->added) add_icon(*s);
      return 0;
    case stop_message:
      KillTimer(window, retry_timer);
      remove_icon(*s);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool register_window_class() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = window_procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = window_class;
    registered = RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  });
  return registered;
}

// The picture at the notification area's icon size: each target pixel is
// the average of the source pixels it covers, weighted by their alpha so
// that transparent pixels lend no colour.
std::vector<std::uint8_t> scaled_bgra(const tray_picture& picture, int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    const int y0 = y * picture.height / size, y1 = std::max(y0 + 1, (y + 1) * picture.height / size);
    for (int x = 0; x < size; ++x) {
      const int x0 = x * picture.width / size, x1 = std::max(x0 + 1, (x + 1) * picture.width / size);
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4];
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
        }
      const double count = static_cast<double>(y1 - y0) * (x1 - x0);
      std::uint8_t* q = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      q[0] = a > 0 ? static_cast<std::uint8_t>(b / a + 0.5) : 0;
      q[1] = a > 0 ? static_cast<std::uint8_t>(g / a + 0.5) : 0;
      q[2] = a > 0 ? static_cast<std::uint8_t>(r / a + 0.5) : 0;
      q[3] = static_cast<std::uint8_t>(a / count + 0.5);
    }
  }
  return out;
}

HICON make_icon(const tray_picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
    throw tray_unavailable("the tray icon's picture is empty or malformed");
  const int size = std::max(16, GetSystemMetrics(SM_CXSMICON));
  const std::vector<std::uint8_t> pixels = scaled_bgra(picture, size);

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size;  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) throw tray_unavailable("the tray icon's picture cannot be made");
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint8_t*>(bits));
  // The alpha channel decides; the mask only has to exist.
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  if (icon == nullptr) throw tray_unavailable("the tray icon cannot be made");
  return icon;
}

}  // namespace

// The notification area needs nothing settled before threads start.
void prepare_tray_toolkit() {}

bool start_tray_toolkit() { return register_window_class(); }

tray_icon::tray_icon(const std::string& name, const std::string& title, const tray_picture& picture,
                     std::vector<tray_menu_item> menu)
    : state_(std::make_shared<state>()) {
  (void)name;  // Windows knows an icon by its window and number
  state_->menu = std::move(menu);
  state_->owner = std::this_thread::get_id();
  state_->tip = windows::to_wide(title);
  if (!register_window_class()) throw tray_unavailable("the tray's window class cannot be registered");
  state_->icon = make_icon(picture);

  state_->popup = CreatePopupMenu();
  for (std::size_t i = 0; i < state_->menu.size(); ++i)
    AppendMenuW(state_->popup, MF_STRING, first_item_id + i, windows::to_wide(state_->menu[i].text).c_str());

  // A hidden top-level window (not a message-only one, which would miss
  // the notification area's restart broadcast).
  state_->window = CreateWindowExW(0, window_class, L"Corvane", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  if (state_->window == nullptr) throw tray_unavailable("the tray's window cannot be made");
  SetWindowLongPtrW(state_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
  add_icon(*state_);
}

// The icon lives until the process ends; nothing is torn down here.
tray_icon::~tray_icon() = default;

void tray_icon::run() {
  if (std::this_thread::get_id() != state_->owner)
    throw std::logic_error("a tray icon runs on the thread that made it");
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool tray_icon::shown() const { return state_->added; }

void tray_icon::stop() { PostMessageW(state_->window, stop_message, 0, 0); }

std::vector<std::string> tray_icon::menu_texts() {
  std::vector<std::string> texts;
  const int count = GetMenuItemCount(state_->popup);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(state_->popup, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts.push_back(windows::to_utf8(text));
  }
  return texts;
}

void tray_icon::press_item(std::size_t index) {
  if (index >= state_->menu.size()) throw std::out_of_range("no such tray menu item");
  PostMessageW(state_->window, WM_COMMAND, MAKEWPARAM(first_item_id + index, 0), 0);
}

}  // namespace platform
