#include "freedmemory.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void release()
{
#if defined(__GLIBC__)
    // Whole free pages inside every arena, not only those at the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
