// One item of the checker's input (a record, or a line that should have been
// one) and the result of checking it.
#ifndef GAPCHECK_RECORD_H
#define GAPCHECK_RECORD_H

#include "qel.h"

#include <cstdint>
#include <string>

namespace gapcheck {

struct Item {
    uint64_t seq = 0;   // 1, 2, ... over all input files, in reading order
    std::string file;   // as named on the command line
    uint64_t line = 0;  // first line of the record (of the SQL statement)
    std::string layout; // "40", "six", "nine", "free", "sql", or "" when unread
    bool read = false;  // fields taken apart; else reason says why not
    std::string reason;
    gap_fields fields{};
    std::string start; // the start's text
};

// Levels reached, in order.
enum class Level { none, parsed, endpoints, interior };
enum class Status { ok, fail, skipped };

struct Result {
    Status status = Status::fail;
    Level level = Level::none;
    std::string reason;
    uint64_t digits = 0; // of p1, 0 when not evaluated
    double merit = -1;   // g / ln p1, < 0 when not evaluated
    double seconds = 0;
};

const char* level_name(Level l);
const char* status_name(Status s);

} // namespace gapcheck

#endif
