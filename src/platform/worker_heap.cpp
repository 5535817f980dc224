#include "platform/worker_heap.h"

#include <cstddef>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace larkspan::platform {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Each thread's heap (arena) and the main one ask the system for
        // this much beyond what an allocation needs, and keep it when freed.
        constexpr int kStep = 4 << 20;
        mallopt(M_TOP_PAD, kStep);
    });
#endif
}

}  // namespace larkspan::platform
