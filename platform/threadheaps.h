// How the allocator's heaps of a process's threads grow.
#pragma once

namespace zelvoni::platform {

// Lets the heap that the allocator makes for each thread that allocates start with room (1 MiB)
// rather than grow a page at a time. Each growth changes the protection of part of the address
// space, which holds the process's address-space lock for writing and so stalls the page faults
// of every other thread: fifteen readers starting at once grew their heaps by some 1,000 single
// pages per 10,000 folders. Call before such threads start; it holds for the rest of the process.
// Nothing happens where the allocator has no such setting.
void giveThreadHeapsRoom();

} // namespace zelvoni::platform
