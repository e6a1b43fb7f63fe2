/*
 * Linux answer: secondary windows grow to what their contents ask.
 */
#include "platform/window_fit.h"

namespace platform {

bool grow_windows_to_fit_contents() { return true; }

}  // namespace platform
