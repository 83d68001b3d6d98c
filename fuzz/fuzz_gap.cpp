// libFuzzer target for the extended record readers: the input, cut at its
// first NUL, is validated as one line (iRecordValidExt) and read as a file
// (iGetGapRecExt, into a destination of 4096 bytes with a guard behind it)
// until the end. The readers must return one of their documented codes,
// never write past the capacity, and stay fast whatever a line holds: a
// free-form number written as an expression is evaluated only within the
// record digit limit.
#include "qel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const int shape = iRecordValidExt(text.c_str());
    if (shape != 0 && shape != 1 && shape != 6 && shape != 9) std::abort();

    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (f == nullptr) return 0;
    constexpr std::size_t kCapacity = 4096, kGuard = 64;
    std::vector<char> dest(kCapacity + kGuard, '\x5a');
    for (int reads = 0; reads < 100000; ++reads) {
        const int r = iGetGapRecExt(dest.data(), f, kCapacity);
        if (r != 0 && r != 1 && r != 6 && r != 9 && r != -2) std::abort();
        for (std::size_t i = kCapacity; i < dest.size(); ++i)
            if (dest[i] != '\x5a') std::abort();
        if (r >= 0 && std::memchr(dest.data(), '\0', kCapacity) == nullptr) std::abort();
        if (std::feof(f) && r == 0) break;
    }
    std::fclose(f);
    return 0;
}
