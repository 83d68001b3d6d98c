// zeta(n) at integers for the high-precision R series: the built-in table of
// 1280-bit values, its rounding to lower precisions, the exact 1 for large n
// and the computed values above the table's precision, each against MPFR's
// general zeta function of the exact integer (the slow path); the tables of
// 1 - 1/zeta(n), Euler's constant and ln(ln 2) for R's rest.
#include "gram_tables.h"
#include "zeta_int.h"

#include <gtest/gtest.h>

namespace {

using qel::kZetaTableBits;
using qel::kZetaTableLast;

// zeta(n) by mpfr_zeta at the exact integer n, rounded to P bits.
void slow_zeta(mpfr_ptr rop, unsigned long n) {
    mpfr_t s;
    mpfr_init2(s, 64);
    mpfr_set_ui(s, n, MPFR_RNDN);
    mpfr_zeta(rop, s, MPFR_RNDN);
    mpfr_clear(s);
}

// Position (1 = leading bit) of the last 1 bit of a table value.
long last_one_bit(mpfr_srcptr v) {
    mpz_t m;
    mpz_init(m);
    mpfr_get_z_2exp(m, v); // v = m 2^e with m of exactly kZetaTableBits bits
    const long position = kZetaTableBits - static_cast<long>(mpz_scan1(m, 0));
    mpz_clear(m);
    return position;
}

// Every stored value is the correctly rounded zeta(n) at the table's
// precision.
TEST(ZetaTable, RowsAreCorrectlyRoundedAtTableBits) {
    mpfr_t want;
    mpfr_init2(want, kZetaTableBits);
    for (unsigned long n = 2; n <= kZetaTableLast; ++n) {
        slow_zeta(want, n);
        EXPECT_TRUE(mpfr_equal_p(qel::zeta_table_value(n), want)) << "zeta(" << n << ")";
    }
    mpfr_clear(want);
}

// Rounding a stored value to P bits can differ from rounding the true zeta(n)
// only if the stored value is exactly a P-bit midpoint, i.e. its last 1 bit
// sits at position P + 1. Row n serves every P with n <= P + 1 up to the
// table's largest precision; none of those may be a midpoint precision of
// that row.
TEST(ZetaTable, NoRowIsAMidpointAtAnyPrecisionItServes) {
    for (unsigned long n = 2; n <= kZetaTableLast; ++n) {
        const long q = last_one_bit(qel::zeta_table_value(n));
        for (long P = 2; P <= qel::kZetaTableMaxPrecision; ++P) {
            if (static_cast<unsigned long>(P) + 1 < n) continue; // row not used at P
            EXPECT_NE(q, P + 1) << "zeta(" << n << ") is a midpoint at " << P << " bits";
        }
    }
}

// zeta(n) decreases towards 1, so once zeta(P + 2) rounds to 1 at P bits so
// does every larger n: the shortcut to exactly 1 holds at every precision
// the evaluator can use.
TEST(ZetaInt, RoundsToOneFromPPlusTwo) {
    mpfr_t want, got;
    for (mpfr_prec_t P = 2; P <= 1200; ++P) {
        mpfr_init2(want, P);
        mpfr_init2(got, P);
        slow_zeta(want, static_cast<unsigned long>(P) + 2);
        EXPECT_EQ(mpfr_cmp_ui(want, 1), 0) << "zeta(P + 2) at P = " << P;
        qel::zeta_int(got, static_cast<unsigned long>(P) + 2);
        EXPECT_EQ(mpfr_cmp_ui(got, 1), 0) << "P = " << P;
        qel::zeta_int(got, 70000);
        EXPECT_EQ(mpfr_cmp_ui(got, 1), 0) << "P = " << P;
        mpfr_clear(want);
        mpfr_clear(got);
    }
}

// Spot checks of the table rounded to the working precisions, including the
// ends of the table, and of the computed path above it (whose cache is
// rebuilt when the precision changes).
TEST(ZetaInt, EqualsTheSlowPathAtSampledPrecisions) {
    const mpfr_prec_t precisions[] = {2,   20,  32,  53,  64,  100, 113, 128, 148, 152, 200, 256,
                                      320, 340, 384, 512, 664, 700, 767, 768, 769, 800, 900, 769};
    for (mpfr_prec_t P : precisions) {
        mpfr_t want, got;
        mpfr_init2(want, P);
        mpfr_init2(got, P);
        for (unsigned long n = 2; n <= static_cast<unsigned long>(P) + 3; ++n) {
            if (P > qel::kZetaTableMaxPrecision && n > 12 && n % 97 != 0 &&
                n < static_cast<unsigned long>(P))
                continue; // the computed path is slow; sample it
            slow_zeta(want, n);
            qel::zeta_int(got, n);
            EXPECT_TRUE(mpfr_equal_p(got, want)) << "zeta(" << n << ") at " << P << " bits";
        }
        mpfr_clear(want);
        mpfr_clear(got);
    }
}

// Each stored 1 - 1/zeta(n) within 2^-508 relative of the value computed
// with mpfr_zeta at n + 600 bits; Euler's constant correctly rounded; ln(ln 2)
// within 2^-1020 relative.
TEST(GramTables, DefectsEulerAndLnLn2) {
    mpfr_t z, d, e;
    mpfr_init2(e, 64);
    for (unsigned long n : {2ul, 3ul, 10ul, 64ul, 65ul, 200ul, 500ul, 768ul, qel::kDefectLast}) {
        mpfr_init2(z, static_cast<mpfr_prec_t>(n) + 600);
        mpfr_init2(d, static_cast<mpfr_prec_t>(n) + 600);
        slow_zeta(z, n);
        mpfr_sub_ui(d, z, 1, MPFR_RNDN);
        mpfr_div(d, d, z, MPFR_RNDN);
        mpfr_sub(z, qel::zeta_defect_value(n), d, MPFR_RNDN);
        mpfr_div(e, z, d, MPFR_RNDN);
        EXPECT_TRUE(mpfr_zero_p(e) || mpfr_get_exp(e) <= -508) << "n = " << n;
        mpfr_clear(z);
        mpfr_clear(d);
    }
    mpfr_init2(z, qel::kEulerBits);
    mpfr_const_euler(z, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(z, qel::euler_gamma_value()));
    mpfr_clear(z);
    mpfr_init2(z, 1200);
    mpfr_const_log2(z, MPFR_RNDN);
    mpfr_log(z, z, MPFR_RNDN);
    mpfr_init2(d, 1200);
    mpfr_sub(d, qel::ln_ln2_value(), z, MPFR_RNDN);
    mpfr_div(e, d, z, MPFR_RNDN);
    EXPECT_TRUE(mpfr_zero_p(e) || mpfr_get_exp(e) <= -1020);
    mpfr_clear(z);
    mpfr_clear(d);
    mpfr_clear(e);
}

} // namespace
