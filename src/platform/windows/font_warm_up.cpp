#include "platform/font_warm_up.h"

namespace platform {

// The toolkit finds its fonts through the system at once; nothing to read ahead.
void warm_up_fonts() {}

}  // namespace platform
