// libFuzzer target: any bytes as an SQL dump of the record list, run
// statement by statement in the gap checker's in-memory SQLite database
// behind its authorizer. Every item must come back read, or with a reason.
#include "input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f == nullptr) return 0;
    auto source = gapcheck::sql_source(f, "fuzz");
    for (;;) {
        gapcheck::Item item;
        if (!source->next(item)) break;
        if (!item.read && item.reason.empty()) std::abort();
        if (item.read && item.layout != "sql") std::abort();
    }
    source.reset();
    std::fclose(f);
    return 0;
}
