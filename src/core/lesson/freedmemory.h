#pragma once

// Memory freed on the heap given back to the system. The C library keeps freed blocks for reuse,
// per thread and scattered between live ones: after a lesson's warm-up, whose states and tile
// snapshots come and go by the thousand, that is a quarter of the process's resident memory that
// nothing uses. A few milliseconds of work: for worker threads, after they let much go.
namespace FreedMemory {

void release();

} // namespace FreedMemory
