// Every way the library ends the program, or signals, on a fatal condition.
// <cstdarg> and <cstdio> come before GMP's header, which declares
// gmp_vfprintf only when va_list and FILE are known.
#include <cstdarg>
#include <cstdio>

#include "qel_internal.h"

#include <csignal>
#include <cstdlib>

namespace qel {

void fatal_signal(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
    std::exit(1);
}

void fatal_exit(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(1);
}

void fatal_exit_format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    gmp_vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    std::exit(1);
}

void signal_in_force(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::raise(SIGFPE);
}

} // namespace qel
