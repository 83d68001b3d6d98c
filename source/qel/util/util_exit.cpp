// Stream flushing and the exit hook. vAtExit has the shape atexit wants:
// registered with atexit(vAtExit), it ends the program's output with a
// newline; stdio flushes standard output after the hooks have run.
#include "qel.h"

#include <cstdio>

void vFlush(void) {
    std::fflush(nullptr);
}

void vAtExit(void) {
    std::fputc('\n', stdout);
}
