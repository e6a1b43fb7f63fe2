#pragma once
// The toolkit draws text through fontconfig, whose first use reads its
// configuration and font caches. Done once on a helper thread while the start
// pauses, the first text the window shows no longer waits for that.
namespace tk {

// Any thread; safe alongside the toolkit (fontconfig is thread-safe).
void warm_up_fonts();

}  // namespace tk
