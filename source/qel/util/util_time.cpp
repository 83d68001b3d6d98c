// Wall-clock seconds and a busy sleep, both from a millisecond tick count of
// the monotonic clock. The count is 64 bits wide, so it does not wrap during
// any wait a program can make.
#include "qel.h"

#include <ctime>

static uint64_t tick_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

long double lfSeconds2(void) {
    return static_cast<long double>(tick_ms()) / 1000.0L;
}

void __vSleep(double seconds) {
    const long double start = lfSeconds2();
    // Also true for a NaN: nothing to wait for.
    if (!(seconds > 0.0)) return;
    // Spins on purpose: the caller wants the processor kept busy.
    while (lfSeconds2() - start < static_cast<long double>(seconds)) {
    }
}
