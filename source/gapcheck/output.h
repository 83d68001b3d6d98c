// Output of the checker: one line per record in text or CSV, or one JSON
// document (records, summary and what was run), written as the records come
// so that memory does not grow with the input; and the merge of the JSON
// documents of several shards into one report.
#ifndef GAPCHECK_OUTPUT_H
#define GAPCHECK_OUTPUT_H

#include "record.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gapcheck {

enum class Format { text, csv, json };

struct RunInfo {
    std::vector<std::string> files;
    unsigned shard_index = 1, shard_count = 1; // K/N
    bool endpoints = true, interior = false;
    int64_t max_digits = 0;
    unsigned threads = 1;
};

struct Summary {
    uint64_t records = 0, ok = 0, failed = 0, skipped = 0;
    double seconds = 0;
    void add(Status s) {
        ++records;
        if (s == Status::ok) ++ok;
        if (s == Status::fail) ++failed;
        if (s == Status::skipped) ++skipped;
    }
};

class Writer {
  public:
    virtual ~Writer() = default;
    virtual void begin(const RunInfo& run) = 0;
    virtual void record(const Item& item, const Result& result) = 0;
    virtual void end(const Summary& summary) = 0;
};

std::unique_ptr<Writer> make_writer(Format format, std::FILE* out);

// The start as shown: whole when short, else its ends around an ellipsis.
std::string short_start(const std::string& start);

// Merges the JSON documents of the shards 1/N .. N/N of one run: every
// shard once, the same N and the same options. Writes the merged report in
// the format; returns 0 when every record holds, 1 when one fails, 2 on a
// file or shard error (with its message on standard error).
int merge_shards(const std::vector<std::string>& paths, Format format, std::FILE* out);

} // namespace gapcheck

#endif
