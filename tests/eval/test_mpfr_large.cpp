// mpfrVOXA at large x, against reference values computed once with mpmath at
// 400 digits (scripts/gen_reference_large.py): powers of ten up to
// 10^123456789 and beyond MPFR's default exponent range, x with many mantissa
// digits, and both sides of every place where the evaluator changes its
// method at each precision. MPFR's exponent range is widened to its maximum,
// as the driver does.
#include "mpfr_paths.h"
#include "printed_error.h"
#include "qel.h"
#include "reference_data.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr mpfr_prec_t kHigh = 2048; // for measuring errors
const char* const kNames[5] = {"Li", "HL2", "HL3", "HL4", "R"};

using Row = MpfrReferenceRow;

std::vector<Row> read_rows() {
    return read_mpfr_reference(VOXA_DATA_DIR "/reference/mpfr_large.txt");
}

// |v - ref| over the allowed distance: half a unit in the D-th fraction digit
// of ref's decimal form plus 2^-p |ref|.
double bound_ratio(mpfr_srcptr v, mpfr_srcptr ref, int p) {
    mpfr_t d, unit, bound;
    for (mpfr_ptr t : {d, unit, bound}) mpfr_init2(t, kHigh);
    mpfr_abs(d, ref, MPFR_RNDN);
    mpfr_log10(unit, d, MPFR_RNDN);
    mpfr_floor(unit, unit);
    mpfr_sub_si(unit, unit, report_digits(p), MPFR_RNDN);
    mpfr_exp10(unit, unit, MPFR_RNDN);
    mpfr_div_2ui(unit, unit, 1, MPFR_RNDN);
    mpfr_div_2ui(bound, d, static_cast<unsigned long>(p), MPFR_RNDN);
    mpfr_add(bound, bound, unit, MPFR_RNDN);
    mpfr_sub(d, v, ref, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    mpfr_div(d, d, bound, MPFR_RNDN);
    const double ratio = mpfr_get_d(d, MPFR_RNDU);
    for (mpfr_ptr t : {d, unit, bound}) mpfr_clear(t);
    return ratio;
}

class MpfrLarge : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_prec_ = mpfr_get_default_prec();
        saved_emax_ = mpfr_get_emax();
        saved_emin_ = mpfr_get_emin();
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_set_emin(mpfr_get_emin_min());
    }
    void TearDown() override {
        mpfr_set_default_prec(saved_prec_);
        mpfr_set_emax(saved_emax_);
        mpfr_set_emin(saved_emin_);
    }
    mpfr_prec_t saved_prec_ = 0;
    mpfr_exp_t saved_emax_ = 0, saved_emin_ = 0;
};

TEST_F(MpfrLarge, ReferenceTableIsThere) {
    const auto rows = read_rows();
    ASSERT_GE(rows.size(), 100u) << VOXA_DATA_DIR "/reference/mpfr_large.txt";
    std::set<std::string> texts;
    for (const auto& r : rows) texts.insert(r.text);
    for (const char* t : {"1e100", "1e1000", "1e10000", "1e100000", "1e1000000", "1e123456789"})
        EXPECT_EQ(texts.count(t), 1u) << t;
}

// Each p-bit value within the bound of the report's lines (half a unit of the
// last printed digit plus 2^-p relative) and, stricter, within 1/2 + 1/64
// unit in the last place: correctly rounded up to the last few guard bits.
TEST_F(MpfrLarge, EveryValueWithinHalfAUnitPlusTwoToMinusP) {
    double worst_ulps[5] = {0, 0, 0, 0, 0};
    for (const auto& r : read_rows()) {
        mpfr_set_default_prec(r.p);
        mpfr_t x, exact, ref, out[5];
        mpfr_init2(x, r.p);
        mpfr_init2(exact, r.p);
        mpfr_init2(ref, kHigh);
        for (auto& v : out) mpfr_init2(v, r.p);
        mpfr_set_str(x, r.text.c_str(), 10, MPFR_RNDN);
        set_exact(exact, r.m, r.e);
        EXPECT_TRUE(mpfr_equal_p(x, exact)) << "p = " << r.p << ", x = " << r.text;

        mpfrVOXA(x, out[0], out[1], out[2], out[3], out[4], r.p);
        for (int i = 0; i < 5; ++i) {
            mpfr_set_str(ref, r.values[i].c_str(), 10, MPFR_RNDN);
            const std::string where = std::string(kNames[i]) + " at p = " + std::to_string(r.p) +
                                      ", x = " + r.text.substr(0, 40);
            EXPECT_LE(bound_ratio(out[i], ref, r.p), 1.0) << where;
            const double ulps = ulp_error(out[i], ref, r.p);
            EXPECT_LE(ulps, 0.5 + 1.0 / 64) << where << ": " << ulps << " ulp";
            worst_ulps[i] = std::max(worst_ulps[i], ulps);
        }
        for (mpfr_ptr v : {x, exact, ref}) mpfr_clear(v);
        for (auto& v : out) mpfr_clear(v);
    }
    for (int i = 0; i < 5; ++i) std::printf("%-3s worst %.4f ulp\n", kNames[i], worst_ulps[i]);
}

// The table holds, at every precision, x on both sides of each switch: the
// asymptotic sums taken and not, R = li and R summed.
TEST_F(MpfrLarge, TableCoversBothSidesOfEverySwitch) {
    std::map<int, std::set<int>> seen; // p -> path masks
    for (const auto& r : read_rows()) {
        mpfr_t x;
        mpfr_init2(x, r.p);
        mpfr_set_str(x, r.text.c_str(), 10, MPFR_RNDN);
        seen[r.p].insert(qel::evaluation_paths(x, r.p));
        mpfr_clear(x);
    }
    for (const auto& [p, masks] : seen) {
        bool with[2] = {false, false}, without[2] = {false, false};
        for (int m : masks) {
            for (int b = 0; b < 2; ++b) ((m >> b) & 1 ? with : without)[b] = true;
        }
        EXPECT_TRUE(with[0] && without[0]) << "asymptotic switch at p = " << p;
        EXPECT_TRUE(with[1] && without[1]) << "R = li switch at p = " << p;
    }
}

// The driver takes every finite x that MPFR's widest range holds, and says
// so for text beyond it.
TEST(MpfrLargeDriver, WholeExponentRange) {
    const ProgramResult big = run_program(VOXA_BINARY, {"1e999999999", "64"});
    EXPECT_EQ(big.status, 0) << big.err;
    EXPECT_NE(big.out.find("\n Li =4.342944825261580076e+999999989 (MPFR)"), std::string::npos)
        << big.out;
    EXPECT_NE(big.out.find("\n Li =inf (LD)"), std::string::npos) << big.out;

    const struct {
        const char* text;
        const char* message;
    } rejected[] = {
        {"1e99999999999999999999", "\n ERROR: x is too large: 1e99999999999999999999\n"},
        {"-2.5e9999999999999999999", "\n ERROR: x is too large: -2.5e9999999999999999999\n"},
        {"inf", "\n ERROR: x must be finite.\n"},
        {"@Inf@", "\n ERROR: x must be finite.\n"},
    };
    for (const auto& c : rejected) {
        const ProgramResult run = run_program(VOXA_BINARY, {c.text});
        EXPECT_EQ(run.status, 1) << c.text;
        EXPECT_EQ(run.err, c.message) << c.text;
        EXPECT_EQ(run.out, "") << c.text;
    }
}

} // namespace
