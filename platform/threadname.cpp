#include "platform/threadname.h"

#include <pthread.h>

namespace zelvoni::platform {

void nameThisThread(const char* name)
{
    char kept[16] = {}; // the system's limit, with the terminating NUL
    for (int i = 0; i < 15 && name[i] != '\0'; ++i)
        kept[i] = name[i];
    pthread_setname_np(pthread_self(), kept);
}

} // namespace zelvoni::platform
