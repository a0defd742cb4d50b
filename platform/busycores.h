// How busy the machine's processors are, where it changes how many threads a run starts.
#pragma once

namespace zelvoni::platform {

// How many threads of other programs, and of this one but for the caller, are running or
// waiting for a processor at this moment: 0 on an idle machine, and when it cannot be told.
unsigned otherRunningThreads();

} // namespace zelvoni::platform
