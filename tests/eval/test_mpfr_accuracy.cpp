// Accuracy of the multiprecision report lines against reference values
// computed once with an independent tool (scripts/gen_reference.py).
//
// For every working precision p and x of the table, x is read from its text
// at p bits (as the driver reads it), mpfrVOXA runs at p, and each output is
// printed the way the driver prints it: szMPFRtoE, correctly rounded to
// D = floor(p log 2 / log 10) - 1 fraction digits. The
// printed number must lie within half a unit of its last digit plus 2^-p
// relative of the true value at that p-bit x: the distance that a correctly
// rounded p-bit result, printed to D digits, can have.
#include "printed_error.h"
#include "qel.h"
#include "reference_data.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kNames[5] = {"Li", "HL2", "HL3", "HL4", "R"};

using Row = MpfrReferenceRow;

std::vector<Row> read_rows() {
    return read_mpfr_reference(VOXA_DATA_DIR "/reference/mpfr_report.txt");
}

class MpfrAccuracy : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = mpfr_get_default_prec(); }
    void TearDown() override { mpfr_set_default_prec(saved_); }
    mpfr_prec_t saved_ = 0;
};

TEST_F(MpfrAccuracy, ReferenceTableIsThere) {
    const auto rows = read_rows();
    ASSERT_FALSE(rows.empty()) << "no rows in " VOXA_DATA_DIR "/reference/mpfr_report.txt";
    int smallest = 1000, largest = 0;
    for (const auto& r : rows) smallest = std::min(smallest, r.p), largest = std::max(largest, r.p);
    EXPECT_EQ(smallest, 32);
    EXPECT_EQ(largest, 320);
}

// Every printed line of every row is within the bound; the worst ratio of
// each function is reported. The p-bit values themselves are held to a
// stricter bound that the decimal slack cannot hide: within 1/2 + 1/64 unit
// in the last place, that is correctly rounded up to the last few guard bits.
TEST_F(MpfrAccuracy, EveryLineWithinHalfAUnitPlusTwoToMinusP) {
    const auto rows = read_rows();
    double worst[5] = {0, 0, 0, 0, 0}, worst_ulps[5] = {0, 0, 0, 0, 0};
    std::string worst_at[5];
    for (const auto& r : rows) {
        mpfr_set_default_prec(r.p);
        mpfr_t x, exact, out[5];
        mpfr_init2(x, r.p);
        mpfr_init2(exact, r.p);
        for (auto& v : out) mpfr_init2(v, r.p), mpfr_set_zero(v, 1);
        mpfr_set_str(x, r.text.c_str(), 10, MPFR_RNDN);

        // The reference is for exactly the x that the evaluator sees.
        set_exact(exact, r.m, r.e);
        EXPECT_TRUE(mpfr_equal_p(x, exact)) << "p = " << r.p << ", x = " << r.text;

        mpfrVOXA(x, out[0], out[1], out[2], out[3], out[4], r.p);
        for (int i = 0; i < 5; ++i) {
            const std::string text = report_printed(out[i], r.p);
            const double ratio = printed_error_ratio(text, r.values[i], r.p);
            EXPECT_LE(ratio, 1.0) << kNames[i] << " at p = " << r.p << ", x = " << r.text
                                  << ": printed " << text << ", true " << r.values[i];
            const double ulps = ulp_error(out[i], r.values[i], r.p);
            EXPECT_LE(ulps, 0.5 + 1.0 / 64)
                << kNames[i] << " at p = " << r.p << ", x = " << r.text << ": " << ulps << " ulp";
            worst_ulps[i] = std::max(worst_ulps[i], ulps);
            if (ratio > worst[i]) {
                worst[i] = ratio;
                worst_at[i] = "p = " + std::to_string(r.p) + ", x = " + r.text;
            }
        }
        mpfr_clear(x);
        mpfr_clear(exact);
        for (auto& v : out) mpfr_clear(v);
    }
    for (int i = 0; i < 5; ++i) {
        std::printf("%-3s worst printed error %.3f of the bound (%s); worst %.4f ulp\n", kNames[i],
                    worst[i], worst_at[i].substr(0, 40).c_str(), worst_ulps[i]);
    }
}

// The digits checked above are the driver's: for a sample of rows, voxa's
// (MPFR) lines show the same numbers (each run is a fresh process, so this
// also shows that the values do not depend on what was computed before).
TEST_F(MpfrAccuracy, DriverPrintsTheSameDigits) {
    const char* const prefixes[5] = {"\n Li =", "\n HL2=", "\n HL3=", "\n HL4=", "\n R  ="};
    const auto rows = read_rows();
    for (size_t i = 0; i < rows.size(); i += 97) {
        const Row& r = rows[i];
        const ProgramResult run = run_program(VOXA_BINARY, {r.text, std::to_string(r.p)});
        ASSERT_EQ(run.status, 0) << r.text;
        mpfr_set_default_prec(r.p);
        mpfr_t x, out[5];
        mpfr_init2(x, r.p);
        for (auto& v : out) mpfr_init2(v, r.p);
        mpfr_set_str(x, r.text.c_str(), 10, MPFR_RNDN);
        mpfrVOXA(x, out[0], out[1], out[2], out[3], out[4], r.p);
        for (int k = 0; k < 5; ++k) {
            const std::string line = prefixes[k] + report_printed(out[k], r.p) + " (MPFR)";
            EXPECT_NE(run.out.find(line), std::string::npos)
                << "p = " << r.p << ", x = " << r.text << ": no line" << line << " in" << run.out;
        }
        mpfr_clear(x);
        for (auto& v : out) mpfr_clear(v);
    }
}

} // namespace
