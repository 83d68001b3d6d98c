// Internal helpers shared by the qel sources; not installed.
#ifndef QEL_INTERNAL_H
#define QEL_INTERNAL_H

#include "mp_holders.h"

namespace qel {

// Fatal-error convention: message to stderr, SIGFPE back to its default
// action and raised; exit status 1 should the raise return.
[[noreturn]] void fatal_signal(const char* message);

// Plain fatal exit: message to stderr, exit status 1, no signal.
[[noreturn]] void fatal_exit(const char* message);

} // namespace qel

#endif
