#include "platform/tray_host.h"

namespace platform {

// The taskbar's notification area is always there; the icon is added again
// when Explorer restarts.
void wait_for_tray_host() {}

}  // namespace platform
