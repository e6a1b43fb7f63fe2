#pragma once
// A tray host: something that can show a tray icon. The tray's toolkit is
// large, so it is loaded only once a tray host is there to show its icon.
namespace platform {

// Returns once a tray host is there (at once where the system always has a
// notification area); waits on the display and the session bus, not by
// polling fast. Any thread but the toolkit's.
void wait_for_tray_host();

}  // namespace platform
