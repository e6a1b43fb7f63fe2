#pragma once
// Whether something can show a tray icon now. The tray's toolkit is large, so
// it is loaded only once a tray host is there to show its icon.
namespace platform {

// Any thread. True where the system always has a notification area.
bool tray_host_present();

// Returns once tray_host_present() would be true; waits on the display and
// the session bus, not by polling fast. Any thread but the toolkit's.
void wait_for_tray_host();

}  // namespace platform
