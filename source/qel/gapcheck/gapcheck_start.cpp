// The start p1 of a record: its value by the library's evaluator, with the
// work bounded before anything is evaluated, and its exact count of decimal
// digits.
#include "gapcheck_internal.h"

using namespace qel::gapcheck;

uint64_t ulDecimalDigits(mpz_srcptr N) {
    // mpz_sizeinbase is exact or one too many: compare with 10^(d-1).
    const size_t d = mpz_sizeinbase(N, 10);
    if (d <= 1) return 1;
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, d - 1);
    const bool below = mpz_cmpabs(N, power) < 0;
    mpz_clear(power);
    return below ? d - 1 : d;
}

// iEvalExprMPZMaxDigits bounds the sizes and the work from the parsed text
// before it evaluates (nextprime above 2000 bits is refused whatever the
// limit); it runs on the calling thread's evaluator state, so starts may be
// evaluated on several threads at once.
int iGapStartValue(mpz_ptr p1, const char* szStart, int64_t max_digits, char* szReason,
                   size_t capacity) {
    put_reason(szReason, capacity, "");
    const int code =
        max_digits > 0 ? iEvalExprMPZMaxDigits(p1, szStart, static_cast<unsigned long>(max_digits))
                       : 2;
    if (code == 2) {
        mpz_set_ui(p1, 0);
        put_reason(szReason, capacity,
                   "start: not evaluated: not bounded to " + decimal(max_digits) +
                       " digits (its value or its work may be above the limit)");
        return -1;
    }
    if (code != 0) {
        put_reason(szReason, capacity, "start: not an integer expression");
        return 0;
    }
    if (iGlobalError) {
        put_reason(szReason, capacity, std::string("start: evaluation failed: ") + error);
        return 0;
    }
    if (mpz_cmp_ui(p1, 2) < 0) {
        put_reason(szReason, capacity, "start: below 2");
        return 0;
    }
    return 1;
}
