// I_k(x) = int_2^x dt / ln^k t against the mpmath table (scripts/
// gen_constellation_reference.py), and against the report's own I2..I4.
#include "qel.h"
#include "mpfr_constants.h"
#include "pattern_support.h"
#include "reference_data.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    int p, k;
    std::string text, m, value;
    long e;
};

std::vector<Row> read_rows() {
    return read_table_rows<Row>(
        VOXA_DATA_DIR "/reference/pattern_integral.txt",
        [](std::istream& s, Row& r) { s >> r.p >> r.k >> r.text >> r.m >> r.e >> r.value; });
}

TEST(PatternIntegral, MatchesTheStoredTable) {
    const auto rows = read_rows();
    ASSERT_GT(rows.size(), 1000u);
    int failures = 0;
    for (const Row& r : rows) {
        mpfr_t x, I;
        mpfr_init2(x, r.p);
        mpfr_init2(I, r.p);
        set_exact(x, r.m, r.e);
        mpfrPatternIntegral(I, x, r.k, r.p);
        const double ratio = printed_error_ratio(I, r.value, r.p);
        if (ratio > 1.0 && ++failures < 20)
            ADD_FAILURE() << "I_" << r.k << "(" << r.text << ") at " << r.p
                          << " bits: " << report_printed(I, r.p) << " vs " << r.value << " ("
                          << ratio << ")";
        mpfr_clears(x, I, static_cast<mpfr_ptr>(nullptr));
    }
    EXPECT_EQ(failures, 0);
}

// For k = 2..4 the report's HL2/(2 C2), HL3/((9/2) C3), HL4/((27/2) C4) and
// I_k keep the same promise, so they lie within twice its bound.
TEST(PatternIntegral, AgreesWithTheReport) {
    const char* const constants[3] = {qel::kC2Text, qel::kC3Text, qel::kC4Text};
    const unsigned long num[3] = {2, 9, 27}, den[3] = {1, 2, 2};
    for (const Row& r : read_rows()) {
        if (r.k < 2 || r.k > 4) continue;
        mpfr_t x, I, hl[5], c;
        mpfr_init2(x, r.p);
        mpfr_init2(I, r.p);
        mpfr_init2(c, 400);
        for (auto& v : hl) mpfr_init2(v, r.p);
        set_exact(x, r.m, r.e);
        mpfrPatternIntegral(I, x, r.k, r.p);
        mpfrVOXA(x, hl[0], hl[1], hl[2], hl[3], hl[4], r.p);
        mpfr_set_str(c, constants[r.k - 2], 10, MPFR_RNDN);
        mpfr_mul_ui(c, c, num[r.k - 2], MPFR_RNDN);
        mpfr_div_ui(c, c, den[r.k - 2], MPFR_RNDN);
        mpfr_div(c, hl[r.k - 1], c, MPFR_RNDN); // the report's I_k, at 400 bits
        char* theirs = nullptr;
        mpfr_asprintf(&theirs, "%.*Re", report_digits(r.p) + 30, c);
        EXPECT_LE(printed_error_ratio(I, theirs, r.p, 3.0), 2.0)
            << "I_" << r.k << "(" << r.text << ") at " << r.p << " bits";
        mpfr_free_str(theirs);
        for (auto& v : hl) mpfr_clear(v);
        mpfr_clears(x, I, c, static_cast<mpfr_ptr>(nullptr));
    }
}

TEST(PatternIntegral, SpecialArguments) {
    mpfr_t x, I;
    mpfr_init2(x, 128);
    mpfr_init2(I, 128);
    for (const char* below : {"2", "1.5", "0", "-7", "-inf"}) {
        mpfr_set_str(x, below, 10, MPFR_RNDN);
        mpfrPatternIntegral(I, x, 5, 128);
        EXPECT_TRUE(mpfr_zero_p(I) && !mpfr_signbit(I)) << below;
    }
    mpfr_set_inf(x, 1);
    mpfrPatternIntegral(I, x, 5, 128);
    EXPECT_TRUE(mpfr_inf_p(I) && mpfr_sgn(I) > 0);
    mpfr_set_nan(x);
    mpfrPatternIntegral(I, x, 5, 128);
    EXPECT_TRUE(mpfr_nan_p(I));
    mpfr_set_ui(x, 1000, MPFR_RNDN);
    for (int k : {0, -1, QEL_PATTERN_MAX_MEMBERS + 1}) {
        mpfrPatternIntegral(I, x, k, 128);
        EXPECT_TRUE(mpfr_nan_p(I)) << k;
    }
    // The largest k, where the negative powers of the series weigh most,
    // near 2 and far out: I_k(x) ~ (x - 2) / ln^k 2 and ~ x / L^k.
    mpfrPatternIntegral(I, x, QEL_PATTERN_MAX_MEMBERS, 128);
    EXPECT_GT(mpfr_get_d(I, MPFR_RNDN), 0.0);
    mpfr_clears(x, I, static_cast<mpfr_ptr>(nullptr));
}

// The estimate is C_P I_k(x), rounded once.
TEST(PatternEstimate, IsTheConstantTimesTheIntegral) {
    const auto o = pattern_of("0,2,6,8,12");
    mpfr_t x, E, C, I;
    for (mpfr_ptr v : {x, E, C, I}) mpfr_init2(v, 200);
    mpfr_set_str(x, "1e12", 10, MPFR_RNDN);
    ASSERT_EQ(mpfrPatternEstimate(E, o.data(), 5, x, 200), 1);
    mpfrPatternConstant(C, o.data(), 5, 200);
    mpfrPatternIntegral(I, x, 5, 200);
    mpfr_mul(C, C, I, MPFR_RNDN);
    mpfr_sub(C, C, E, MPFR_RNDN);
    mpfr_div(C, C, E, MPFR_RNDN);
    EXPECT_LT(mpfr_get_d(C, MPFR_RNDN), 1e-59);
    const uint32_t inadmissible[] = {0, 2, 4}, bad[] = {0, 4, 2};
    EXPECT_EQ(mpfrPatternEstimate(E, inadmissible, 3, x, 200), 1);
    EXPECT_TRUE(mpfr_zero_p(E));
    EXPECT_EQ(mpfrPatternEstimate(E, bad, 3, x, 200), 0);
    EXPECT_TRUE(mpfr_nan_p(E));
    mpfr_set_ui(x, 2, MPFR_RNDN);
    EXPECT_EQ(mpfrPatternEstimate(E, o.data(), 5, x, 200), 1);
    EXPECT_TRUE(mpfr_zero_p(E));
    for (mpfr_ptr v : {x, E, C, I}) mpfr_clear(v);
}

} // namespace
