#include "checks.h"

#include <chrono>
#include <cstring>

namespace gapcheck {

const char* level_name(Level l) {
    switch (l) {
    case Level::none:
        return "none";
    case Level::parsed:
        return "parsed";
    case Level::endpoints:
        return "endpoints";
    case Level::interior:
        return "interior";
    }
    return "none";
}

const char* status_name(Status s) {
    switch (s) {
    case Status::ok:
        return "ok";
    case Status::fail:
        return "fail";
    case Status::skipped:
        return "skipped";
    }
    return "fail";
}

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

} // namespace

struct Pending {
    mpz_t p1;
    uint64_t gap = 0;
    uint64_t piece = 0;
    Result result;
    Clock::time_point started;
    int stop = 0;                // set atomically once a prime is found
    std::atomic<size_t> left{0}; // pieces not yet done
    std::mutex found_lock;
    uint64_t found = UINT64_MAX; // least offset of a probable prime found
    Pending() { mpz_init(p1); }
    ~Pending() { mpz_clear(p1); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};

Stage check_record(const Item& item, const CheckOptions& options) {
    Stage stage;
    Result& r = stage.result;
    const auto started = Clock::now();
    auto done = [&]() -> Stage& {
        r.seconds = since(started);
        return stage;
    };
    if (!item.read) {
        r.status = Status::fail;
        r.reason = item.reason;
        return done();
    }
    auto pending = std::make_shared<Pending>();
    pending->started = started;
    pending->gap = item.fields.gap;
    mpz_ptr p1 = pending->p1;
    char reason[1024];
    const int value =
        iGapStartValue(p1, item.start.c_str(), kMaxEvaluatedDigits, reason, sizeof reason);
    if (value != 1) {
        r.status = value < 0 ? Status::skipped : Status::fail;
        r.reason = reason;
        return done();
    }
    r.digits = ulDecimalDigits(p1);
    r.merit = lfGapMerit(p1, item.fields.gap);
    if (!iGapCheckFields(p1, &item.fields, reason, sizeof reason)) {
        r.status = Status::fail;
        r.reason = reason;
        return done();
    }
    r.level = Level::parsed;
    r.status = Status::ok;
    if (!options.endpoints && !options.interior) return done();
    if (options.max_digits > 0 && r.digits > static_cast<uint64_t>(options.max_digits)) {
        r.status = Status::skipped;
        r.reason = "not tested: " + std::to_string(r.digits) + " digits, above --max-digits " +
                   std::to_string(options.max_digits);
        return done();
    }
    if (const int end = iGapEndpoints(p1, item.fields.gap); end != 0) {
        r.status = Status::fail;
        r.reason = end == 1 ? "start: p1 is composite" : "gap: p1 + gap is composite";
        return done();
    }
    r.level = Level::endpoints;
    if (!options.interior) return done();
    if (item.fields.gap < 2) {
        r.level = Level::interior; // nothing lies between p1 and p1 + 1
        return done();
    }
    const uint64_t g = item.fields.gap;
    pending->piece = ulGapPieceLength(p1, g, options.threads * 2);
    stage.pieces = static_cast<size_t>((g + pending->piece - 1) / pending->piece);
    pending->left = stage.pieces;
    pending->result = r;
    stage.pending = std::move(pending);
    return stage;
}

bool run_piece(Pending& p, size_t index) {
    const uint64_t lo = index * p.piece;
    const uint64_t hi = lo + p.piece;
    uint64_t at = 0;
    if (__atomic_load_n(&p.stop, __ATOMIC_RELAXED) == 0 &&
        iGapInterior(p.p1, p.gap, lo, hi, &p.stop, &at) == 0) {
        std::lock_guard<std::mutex> lock(p.found_lock);
        if (at < p.found) p.found = at;
        __atomic_store_n(&p.stop, 1, __ATOMIC_RELAXED);
    }
    return p.left.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

Result finish(Pending& p) {
    Result r = p.result;
    std::lock_guard<std::mutex> lock(p.found_lock);
    if (p.found != UINT64_MAX) {
        r.status = Status::fail;
        r.reason = "interior: p1 + " + std::to_string(p.found) + " is a probable prime";
    } else {
        r.level = Level::interior;
    }
    r.seconds = since(p.started);
    return r;
}

Result check_now(const Item& item, const CheckOptions& options) {
    Stage stage = check_record(item, options);
    if (!stage.pending) return stage.result;
    for (size_t i = 0; i < stage.pieces; ++i) run_piece(*stage.pending, i);
    return finish(*stage.pending);
}

} // namespace gapcheck
