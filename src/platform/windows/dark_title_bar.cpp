#include "platform/dark_title_bar.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace platform {

bool set_dark_title_bar(const std::string& window_id) {
  // The library exists from Windows Vista on; it is looked up at run time so
  // that the program starts where it is missing.
  static HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
  if (dwm == nullptr) return false;
  using set_attribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  auto set = reinterpret_cast<set_attribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  if (set == nullptr) return false;
  // The toolkit's id is its inner window ("0x1a2b3c"); the frame with the
  // title bar is that window's parent.
  std::uintptr_t inner = 0;
  try {
    inner = static_cast<std::uintptr_t>(std::stoull(window_id, nullptr, 0));
  } catch (const std::exception&) {
    return false;
  }
  HWND frame = GetParent(reinterpret_cast<HWND>(inner));
  constexpr DWORD use_immersive_dark_mode = 20;
  const std::int32_t on = 1;
  // Its result is not looked at: older systems know attribute 19 only, and
  // the title bar then stays light.
  set(frame, use_immersive_dark_mode, &on, sizeof on);
  return true;
}

}  // namespace platform
