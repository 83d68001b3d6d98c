// Physical memory now available: the kernel's MemAvailable estimate (free
// memory plus what page cache and reclaimable slabs can give back without
// swapping). Kernels before 3.14 lack that line; there the free-page count
// of sysinfo is the nearest figure.
#include "qel.h"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

static bool mem_available_from_proc(unsigned long* bytes) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long kib;
        if (std::sscanf(line, "MemAvailable: %lu kB", &kib) == 1) {
            *bytes = kib * 1024ul;
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

unsigned long __ulPhysicalMemoryAvailable(void) {
    unsigned long bytes = 0;
    if (mem_available_from_proc(&bytes)) return bytes;
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    return static_cast<unsigned long>(si.freeram) * si.mem_unit;
}
