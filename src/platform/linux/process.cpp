#include "platform/process.h"

#include "platform/linux/spawn_detached.h"

namespace platform {

void start_program(const std::string& path) {
  // Nothing is checked beforehand: whatever the system refuses is the failure.
  detail::spawn_detached({path}, /*search_path=*/false);
}

}  // namespace platform
