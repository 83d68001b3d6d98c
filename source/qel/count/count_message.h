// Messages of the count entry points into the caller's buffer, and GMP's
// strings released through GMP's own allocator.
#ifndef QEL_COUNT_MESSAGE_H
#define QEL_COUNT_MESSAGE_H

#include "mp_holders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qel {

// Copies text into buffer (capacity bytes, NUL included), cut if needed;
// nothing for a null buffer or zero capacity.
inline void set_message(char* buffer, size_t capacity, const char* text) {
    if (!buffer || capacity == 0) return;
    const size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

inline void free_gmp_string(char* text) {
    void (*release)(void*, size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(text, std::strlen(text) + 1);
}

} // namespace qel

#endif
