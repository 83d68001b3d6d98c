// libFuzzer target: any byte string, cut at its first NUL, goes through the
// pattern parser iPatternParse. A refusal must come with a message; an
// accepted pattern must be well formed (1..64 offsets, the first 0, strictly
// ascending, the last within the diameter limit), read back the same from
// its canonical text, and get a definite answer from iPatternAdmissible
// (with the covered prime when inadmissible, a prime q <= k).
#include "qel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t o[QEL_PATTERN_MAX_MEMBERS];
    char message[QEL_PATTERN_MESSAGE_SIZE];
    const int k = iPatternParse(text.c_str(), o, message);
    if (k == 0) {
        if (message[0] == '\0' || std::strlen(message) >= QEL_PATTERN_MESSAGE_SIZE) std::abort();
        return 0;
    }
    if (k < 1 || k > QEL_PATTERN_MAX_MEMBERS || o[0] != 0 || o[k - 1] > QEL_PATTERN_MAX_DIAMETER)
        std::abort();
    std::string canonical;
    for (int i = 0; i < k; ++i) {
        if (i > 0 && o[i] <= o[i - 1]) std::abort();
        canonical += (i ? "," : "") + std::to_string(o[i]);
    }
    uint32_t again[QEL_PATTERN_MAX_MEMBERS];
    if (iPatternParse(canonical.c_str(), again, message) != k ||
        std::memcmp(o, again, sizeof(uint32_t) * static_cast<size_t>(k)) != 0)
        std::abort();
    uint32_t q = 0;
    const int admissible = iPatternAdmissible(o, k, &q);
    if (admissible == 1 ? q != 0 : admissible != 0 || q < 2 || q > static_cast<uint32_t>(k))
        std::abort();
    return 0;
}
