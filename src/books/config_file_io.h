#pragma once
// Reading config.ini whole; writing it whole goes through
// platform::write_file_atomically.
#include "platform/file_io.h"

namespace books {

using platform::path_exists;
using platform::read_file_bytes;

}  // namespace books
