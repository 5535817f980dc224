// What a run undoes when a signal ends it: a fixed set of clean-up actions,
// run by one handler installed for every catchable signal whose default is
// to end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM,
// SIGUSR1, SIGXCPU, SIGABRT, the real-time signals, ...). The handler runs
// the actions that are set, in slot order, then lets the signal end the
// process as it would have without it (same status, same core dump).
// SIGXFSZ is ignored instead, so a write past the file size limit fails
// with EFBIG and the run reports it.
//
// An action runs inside a signal handler, on any thread, possibly while the
// code that set it is in the middle of something: it may only call
// async-signal-safe functions (write, unlink, unlinkat, ...) and read data
// that is complete before the action is set. Setting or clearing a slot is
// itself safe from any thread.
//
//   void EraseLine() { write(2, "\r\033[K", 4); }
//   SetCleanupAction(CleanupSlot::kProgressLine, EraseLine);   // drawn
//   SetCleanupAction(CleanupSlot::kProgressLine, nullptr);     // erased
#pragma once

namespace larkspan::cli {

enum class CleanupSlot {
    kTemporaryFile,  // the report's temporary file (report_output.cpp)
    kProgressLine,   // the progress line on the terminal
    kCount
};

using CleanupAction = void (*)();

// nullptr clears the slot.
void SetCleanupAction(CleanupSlot slot, CleanupAction action);

// Installs the handler where the signal still has its default action: a
// signal the caller ignores (nohup, a background job) stays ignored, and a
// handler someone else installed (a sanitizer's) stays. Idempotent.
void InstallTerminationCleanup();

}  // namespace larkspan::cli
