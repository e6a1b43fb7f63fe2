#pragma once
// How the process holds its heap. A launcher mostly sits idle in the
// background, so what it does not use it gives back.
namespace platform {

// Call first in main: threads share a few heaps instead of each keeping one
// of its own.
void limit_heap_arenas();

// Returns the heap's free pages to the system (after the start's pictures and
// toolkit set-up are done with).
void return_free_memory();

}  // namespace platform
