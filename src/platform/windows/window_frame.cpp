/*
 * On Windows no frame position is reported; callers always get nullopt.
 */
#include "platform/window_frame.h"

namespace platform {

std::optional<screen_point> frame_position(void*, const std::string&) { return std::nullopt; }

}  // namespace platform
