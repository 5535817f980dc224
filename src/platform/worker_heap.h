// The heap of a process about to run many threads that allocate at once.
#pragma once

namespace larkspan::platform {

// Called before such threads start (the report's workers): from then on
// each thread's heap grows by a MiB at a time. Grown a page or a few
// at a time, as the C library does by default, every step takes the lock of
// the whole address space, and the other threads' page faults wait for it:
// with 15 workers, most of their time. Costs address space, and up to a
// step of memory a heap: the free end of a heap is kept up to the step.
// Does nothing where the C library has no such setting.
void GrowHeapsInLargeSteps();

}  // namespace larkspan::platform
