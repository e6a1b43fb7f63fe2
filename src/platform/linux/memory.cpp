#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void limit_heap_arenas() {
  // Each thread that allocates would otherwise get an arena of its own, and
  // what the short start-up work freed there stays resident.
  mallopt(M_ARENA_MAX, 2);
  // Buffers of a few megabytes (the start's text of its pictures, decoded
  // pictures) come from the heap and are reused, instead of each being fresh
  // pages from the system that fault in one by one; larger ones (a wallpaper)
  // still go back to the system when freed.
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}

void return_free_memory() { malloc_trim(0); }

}  // namespace platform
