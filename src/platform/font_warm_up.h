#pragma once
// The toolkit's first text reads the system's font configuration and caches
// (fontconfig on X11). Done once on a helper thread while the start
// pauses, the first text the window shows no longer waits for that.
namespace platform {

// Any thread; safe alongside the toolkit (fontconfig is thread-safe).
void warm_up_fonts();

}  // namespace platform
