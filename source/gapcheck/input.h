// Input of the checker: record files in every layout the library reads
// (heads of 40, six and nine columns and the free form, with continuation
// lines, and files that mix them) and the record list's SQL dump, each read
// as a stream: one line (one SQL statement) at a time.
#ifndef GAPCHECK_INPUT_H
#define GAPCHECK_INPUT_H

#include "record.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gapcheck {

// Longest line taken; a longer one is reported and skipped.
constexpr size_t kMaxLine = size_t{16} << 20;
// Longest record, continuation lines joined.
constexpr size_t kMaxRecord = size_t{64} << 20;

// Lines of a stream with a bound on their length; the line end ("\n") is
// not part of the line, and a last line without one is a line too.
class LineReader {
  public:
    explicit LineReader(std::FILE* f) : file_(f) {}
    // false at the end of input; too_long: the line was cut at kMaxLine and
    // its rest skipped.
    bool next(std::string& line, bool& too_long);
    uint64_t number() const { return number_; }

  private:
    int get();
    std::FILE* file_;
    char buffer_[1 << 16];
    size_t have_ = 0, at_ = 0;
    uint64_t number_ = 0;
};

// A source of items; next() gives false at the end of its file.
class Source {
  public:
    virtual ~Source() = default;
    virtual bool next(Item& item) = 0;
};

// Opens a file (a record file, or an SQL dump: a name ending in ".sql" or
// a first statement CREATE TABLE or INSERT INTO). Null when it cannot be
// opened, with the reason in *error.
std::unique_ptr<Source> open_source(const std::string& path, std::string* error);

// The same over an open stream or memory (tests and fuzz targets).
std::unique_ptr<Source> text_source(std::FILE* f, const std::string& name);
std::unique_ptr<Source> sql_source(std::FILE* f, const std::string& name);

} // namespace gapcheck

#endif
