#include "platform/busycores.h"

#include <fstream>
#include <string>

namespace zelvoni::platform {

unsigned otherRunningThreads()
{
    // The fourth field of /proc/loadavg is "running/all": the scheduling entities running or
    // ready to run now, the caller among them.
    std::ifstream file("/proc/loadavg");
    std::string averages[3];
    unsigned running = 0;
    if (!(file >> averages[0] >> averages[1] >> averages[2] >> running) || running == 0)
        return 0;
    return running - 1;
}

} // namespace zelvoni::platform
