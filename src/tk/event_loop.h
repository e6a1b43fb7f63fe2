#pragma once
// The toolkit's event loop.

namespace tk {

// Runs until the root window is destroyed or request_quit() was called.
void run_event_loop();
void request_quit();
bool quit_requested();

// Handles every pending event without waiting (tests, and "update").
void process_pending_events();

}  // namespace tk
