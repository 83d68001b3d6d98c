// Splitting a gap record into continued lines, shared by the plain and the
// extended forms, which differ only in the width of the head.
#include "gap_internal.h"
#include "qel.h"

#include <cstring>

namespace {

constexpr std::size_t kChunk = 200; // number characters per written line

} // namespace

namespace qel::gap {

void split_record(char* dest, char* source, std::size_t head) {
    szTrimTWS(source);
    const std::size_t len = std::strlen(source);
    if (len <= head + kChunk) {
        std::memcpy(dest, source, len + 1);
        return;
    }

    // First line: the head and 200 characters; then, for every further 200
    // characters (or the rest), a backslash, a line feed, blanks under the
    // head and the characters. No line end after the last chunk.
    char* out = dest;
    std::memcpy(out, source, head + kChunk);
    out += head + kChunk;
    for (std::size_t pos = head + kChunk; pos < len;) {
        *out++ = '\\';
        *out++ = '\n';
        std::memset(out, ' ', head);
        out += head;
        const std::size_t n = len - pos < kChunk ? len - pos : kChunk;
        std::memcpy(out, source + pos, n);
        out += n;
        pos += n;
    }
    *out = '\0';
}

} // namespace qel::gap
