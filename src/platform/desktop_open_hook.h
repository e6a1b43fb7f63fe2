#pragma once
// The opener tests put in place of the desktop's, shared by both platforms'
// desktop_open.
#include "platform/desktop_open.h"

namespace platform::detail {

// A copy of the opener set by set_opener_for_tests; empty when none is.
opener_function opener_for_tests();

}  // namespace platform::detail
