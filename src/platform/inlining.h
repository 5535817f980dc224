// Asking the compiler to inline: the one place that spells it per compiler.
#pragma once

// On a function: every call it makes is compiled into it, and so on down,
// where the callee's body is visible. For the fused scans, whose loop feeds
// every rule of a member kind each line.
#if defined(__GNUC__)
#define LARKSPAN_FLATTEN [[gnu::flatten]]
#else
#define LARKSPAN_FLATTEN
#endif

// On a small function the hot loops call: compiled into each caller, which
// the compiler's own measure of size may not choose.
#if defined(__GNUC__)
#define LARKSPAN_INLINE [[gnu::always_inline]] inline
#else
#define LARKSPAN_INLINE inline
#endif

// On a function: never compiled into its callers, flattened ones included.
// For a rare path whose body would otherwise be a second copy of the loop.
#if defined(__GNUC__)
#define LARKSPAN_NOINLINE [[gnu::noinline]]
#else
#define LARKSPAN_NOINLINE
#endif
