#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void limit_heap_arenas() {
  // Each thread that allocates would otherwise get an arena of its own, and
  // what the short start-up work freed there stays resident.
  mallopt(M_ARENA_MAX, 2);
}

void return_free_memory() { malloc_trim(0); }

}  // namespace platform
