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
        // this much beyond what an allocation needs, and keep it when freed:
        // touched once, that much stays resident in each of the 16 heaps,
        // so the step is 1 MiB (4 MiB held some 6 MiB more at the end of a
        // 20,000-project report for no measurable speed).
        constexpr int kStep = 1 << 20;
        mallopt(M_TOP_PAD, kStep);
    });
#endif
}

}  // namespace larkspan::platform
