/*
 * On Linux there is no toolkit script folder, so the answer is empty.
 */
#include "platform/toolkit_files.h"

namespace platform {

std::string toolkit_script_folder(const std::string&) { return {}; }

}  // namespace platform
