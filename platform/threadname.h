// The name a thread shows in the process's list of threads (top -H, ps -L, debuggers, profilers).
#pragma once

namespace zelvoni::platform {

// Names the calling thread; at most 15 bytes are kept. Nothing happens where threads cannot be
// named.
void nameThisThread(const char* name);

} // namespace zelvoni::platform
