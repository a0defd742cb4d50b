#include "platform/threadheaps.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace zelvoni::platform {

void giveThreadHeapsRoom()
{
#if defined(M_TOP_PAD)
    // The pad is what a new heap is given beyond its first request, and what the main heap keeps
    // on top when it shrinks; memory that is never touched costs no resident pages.
    ::mallopt(M_TOP_PAD, 1 << 20);
#endif
}

} // namespace zelvoni::platform
