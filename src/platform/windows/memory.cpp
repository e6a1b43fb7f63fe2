#include "platform/memory.h"

namespace platform {

// The Windows heap returns free pages by itself.
void limit_heap_arenas() {}
void return_free_memory() {}

}  // namespace platform
