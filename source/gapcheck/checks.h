// The checks of one record, in the order of their cost: the start's value,
// digit count and merit, end points, interior. The interior of a long gap
// is split into pieces that several threads may take.
#ifndef GAPCHECK_CHECKS_H
#define GAPCHECK_CHECKS_H

#include "record.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gapcheck {

struct CheckOptions {
    bool endpoints = true;
    bool interior = false;
    int64_t max_digits = 0; // 0: no limit
    unsigned threads = 1;
};

// The most digits a start is evaluated with (about 8 MB of integer): the
// digit count and merit of a record beyond --max-digits are still checked.
constexpr int64_t kMaxEvaluatedDigits = 20000000;

// A record under check whose interior goes on in pieces.
struct Pending;

// What the first stage leaves: a finished result, or pieces to run.
struct Stage {
    Result result;
    std::shared_ptr<Pending> pending; // null when finished
    size_t pieces = 0;
};

// Checks the record up to its interior. With interior pieces left, the
// caller runs run_piece(pending, i) for i < pieces (on any threads) and
// the one that returns true has finished the record: finish() gives its
// result.
Stage check_record(const Item& item, const CheckOptions& options);
bool run_piece(Pending& pending, size_t index);
Result finish(Pending& pending);

// The whole check of one record on the calling thread.
Result check_now(const Item& item, const CheckOptions& options);

} // namespace gapcheck

#endif
