// Accuracy of the long-double evaluators (ldLogInt's four values and ldRPCF)
// against reference values computed once with an independent tool
// (scripts/gen_reference.py) at exactly the long double that the evaluators
// get.
//
// Bounds: within 1e-17 relative for x from 3 to 1e30; beyond, within
// L 1e-19 relative (L = ln x). For large x the logarithm L itself carries an
// error of about a unit in its last place, L 2^-64 relative, and every value
// that is rebuilt from L (the series and the powers of L) carries it times L.
// Both the values and the report's (LD) lines, printed as the driver prints
// them at p >= 64 bits (18 fraction digits), are held to the bound.
#include "qel.h"
#include "reference_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kNames[5] = {"Li", "HL2", "HL3", "HL4", "R"};

struct Row {
    std::string text;
    long double x;
    std::string values[5];
};

// x as text, then x as m 2^e.
void read_head(std::istream& s, Row& r) {
    unsigned long long m = 0;
    int e = 0;
    s >> r.text >> m >> e;
    r.x = std::ldexp(static_cast<long double>(m), e); // m < 2^64: exact
}

std::vector<Row> read_rows() {
    return read_reference_rows<Row>(VOXA_DATA_DIR "/reference/ld_report.txt", read_head);
}

// |v - reference| / |reference|, for a value given as an MPFR number.
double relative_error(mpfr_srcptr v, const std::string& reference) {
    mpfr_t a, b;
    mpfr_init2(a, 256);
    mpfr_init2(b, 256);
    mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
    mpfr_sub(a, v, b, MPFR_RNDN);
    mpfr_div(a, a, b, MPFR_RNDN);
    const double r = std::fabs(mpfr_get_d(a, MPFR_RNDN));
    mpfr_clear(a);
    mpfr_clear(b);
    return r;
}

// The (LD) line's number: the long double through a 64-bit MPFR value and a
// 64-bit GMP float, printed with 18 fraction digits, read back.
std::string printed_line(long double v) {
    mpfr_t t;
    mpfr_init2(t, 64);
    mpfr_set_ld(t, v, MPFR_RNDN);
    mpf_t f;
    mpf_init2(f, 64);
    mpfr_get_f(f, t, MPFR_RNDN);
    char buffer[64];
    gmp_snprintf(buffer, sizeof buffer, "%.18Fe", f);
    mpf_clear(f);
    mpfr_clear(t);
    return buffer;
}

TEST(LdAccuracy, ReferenceTableCoversTheRange) {
    const auto rows = read_rows();
    ASSERT_FALSE(rows.empty()) << "no rows in " VOXA_DATA_DIR "/reference/ld_report.txt";
    EXPECT_EQ(rows.front().x, 3.0L);
    EXPECT_EQ(rows.back().x, LDBL_MAX);
}

// The table's x is what the driver's text conversion gives.
TEST(LdAccuracy, TextsConvertToTheTabulatedX) {
    for (const auto& r : read_rows()) {
        if (r.text == "-") continue;
        EXPECT_EQ(___strtold(r.text.c_str(), nullptr), r.x) << r.text;
    }
}

TEST(LdAccuracy, ValuesAndLinesWithinTheBound) {
    double worst[5] = {0, 0, 0, 0, 0}; // in units of the bound
    std::string worst_at[5];
    mpfr_t v;
    mpfr_init2(v, 256);
    for (const auto& r : read_rows()) {
        long double out[5];
        out[0] = ldLogInt(r.x, &out[1], &out[2], &out[3]);
        out[4] = ldRPCF(r.x);
        const double L = std::log(static_cast<double>(r.x));
        const double bound = r.x <= 1e30L ? 1e-17 : L * 1e-19;
        for (int i = 0; i < 5; ++i) {
            mpfr_set_ld(v, out[i], MPFR_RNDN);
            const double value_error = relative_error(v, r.values[i]);
            const std::string line = printed_line(out[i]);
            mpfr_set_str(v, line.c_str(), 10, MPFR_RNDN);
            const double line_error = relative_error(v, r.values[i]);
            EXPECT_LE(value_error, bound)
                << kNames[i] << " at x = " << r.text << " (" << static_cast<double>(r.x) << ")";
            EXPECT_LE(line_error, bound) << kNames[i] << " line " << line << " at x = " << r.text
                                         << ", true " << r.values[i];
            const double ratio = std::max(value_error, line_error) / bound;
            if (ratio > worst[i]) {
                worst[i] = ratio;
                worst_at[i] = r.text == "-" ? "LDBL_MAX" : r.text;
            }
        }
    }
    mpfr_clear(v);
    for (int i = 0; i < 5; ++i) {
        std::printf("%-3s worst error %.3f of the bound (x = %s)\n", kNames[i], worst[i],
                    worst_at[i].c_str());
    }
}

} // namespace
