// The two ways the library ends the program on a fatal condition.
#include "qel_internal.h"

#include <csignal>
#include <cstdio>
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

} // namespace qel
