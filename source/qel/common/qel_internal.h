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

// The plain fatal exit with the offending values in the message: the format
// is GMP's (gmp_printf), so %Zd prints a GMP integer in decimal.
[[noreturn]] void fatal_exit_format(const char* format, ...);

// A signal, not an exit: message to stderr, then SIGFPE raised with the
// handler in force (not reset). Under the default action the process ends;
// returns when a handler returns.
void signal_in_force(const char* message);

} // namespace qel

#endif
