// XINT division: Euclidean quotient and remainder, the rounded quotient, the
// remainder and the modular product, with exact result words; the short and
// the long path on either side of 32767; zero divisors; and the results that
// the long division and the rounded quotient form beyond an XINT.
#include "test_xint.h"
#include "xint_internal.h"

#include <memory>

namespace {

using Div = XintTest;

constexpr int32_t M = 1073741823;

TEST_F(Div, EuclideanQuotientAndRemainder) {
    const struct {
        Words a, b, q, r;
    } cases[] = {
        {{1, 7}, {1, 2}, {1, 3}, {1, 1}},
        {{-1, 7}, {1, 2}, {-1, 4}, {1, 1}},
        {{1, 7}, {-1, 2}, {-1, 3}, {1, 1}},
        {{-1, 7}, {-1, 2}, {1, 4}, {1, 1}},
        {{-1, 6}, {1, 2}, {-1, 3}, {1, 0}},
        {{1, 5}, {1, 7}, {1, 0}, {1, 5}},
        {{1, 0}, {-1, 5}, {-1, 0}, {1, 0}}, // zero quotient, signs differ: -0
        {{-1, 0}, {1, 5}, {-1, 0}, {1, 0}},
        {{-1, 5}, {1, 7}, {-1, 1}, {1, 2}},
        {{1, 5}, {-1, 7}, {-1, 0}, {1, 5}},
        // 2^60 by 2^30 + 1: two-digit divisor, the largest digit as quotient
        {{3, 0, 0, 1}, {2, 1, 1}, {1, M}, {1, 1}},
        // both sides of 32767, where the short division turns to 64-bit steps
        {{2, 0, 1}, {1, 32767}, {1, 32769}, {1, 1}},
        {{2, 0, 1}, {1, 32768}, {1, 32768}, {1, 0}},
        {{2, 5, 1}, {1, 32768}, {1, 32768}, {1, 5}},
        {{-2, 5, 1}, {1, 32768}, {-1, 32769}, {1, 32763}},
        // 10^18 by 32768 = 30517578125000 remainder 0
        {{2, 660865024, 931322574}, {1, 32768}, {2, 761745096, 28421}, {1, 0}},
        {{2, 660865024, 931322574}, {1, 32767}, {2, 619354269, 28422}, {1, 6301}},
        // divisor longer than the dividend
        {{2, 1, 1}, {3, 0, 0, 1}, {1, 0}, {2, 1, 1}},
        {{-2, 1, 1}, {3, 0, 0, 1}, {-1, 1}, {2, M, M - 1}},
        // 5 (2^90 + 1) - 1 by 2^90 + 1: the divisor's top three digits
        // give 5, one too many, and the division adds the divisor back
        {{4, 4, 0, 0, 5}, {4, 1, 0, 0, 1}, {1, 4}, {4, 0, 0, 0, 1}},
        // 7 digits by 7 digits: (2^210 - 1) / (2^180) = 2^30 - 1 rem 2^180 - 1
        {{7, M, M, M, M, M, M, M}, {7, 0, 0, 0, 0, 0, 0, 1}, {1, M}, {6, M, M, M, M, M, M}},
        {{7, M, M, M, M, M, M, M}, {1, M}, {7, 1, 1, 1, 1, 1, 1, 1}, {1, 0}},
    };
    for (const auto& c : cases) {
        XINT a, b, q, r;
        load(a, c.a);
        load(b, c.b);
        load(q, {});
        load(r, {});
        zdiv(a, b, q, r);
        EXPECT_EQ(words(q), c.q) << c.a[0] << "," << c.a[1] << " / " << c.b[0] << "," << c.b[1];
        EXPECT_EQ(words(r), c.r) << c.a[0] << "," << c.a[1] << " / " << c.b[0] << "," << c.b[1];
        EXPECT_EQ(words(a), c.a);
        EXPECT_EQ(words(b), c.b);
    }
    EXPECT_EQ(error_file(), "");
}

TEST_F(Div, ZeroDivisorIsReportedByZdivAndGivesZero) {
    for (const Words& zero : {Words{1, 0}, Words{-1, 0}}) {
        XINT a, b, q, r;
        load(a, {-2, 5, 6});
        load(b, zero);
        load(q, {3, 1, 2, 3});
        load(r, {3, 1, 2, 3});
        testing::internal::CaptureStderr();
        zdiv(a, b, q, r);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  report("Attempted divide by zero in zdiv."));
        EXPECT_EQ(words(q), (Words{1, 0}));
        EXPECT_EQ(words(r), (Words{1, 0}));
    }
    EXPECT_EQ(error_file(), report("Attempted divide by zero in zdiv.") +
                                report("Attempted divide by zero in zdiv."));
}

TEST_F(Div, ZeroDivisorGivesZeroSilentlyElsewhere) {
    XINT a, zero, r;
    load(a, {2, 5, 6});
    load(zero, {1, 0});
    testing::internal::CaptureStderr();
    load(r, {2, 9, 9});
    zmod(a, zero, r);
    EXPECT_EQ(words(r), (Words{1, 0}));
    load(r, {2, 9, 9});
    zmulmod(a, a, zero, r);
    EXPECT_EQ(words(r), (Words{1, 0}));
    load(r, {2, 9, 9});
    xiDividePRQ(a, zero, r);
    EXPECT_EQ(words(r), (Words{1, 0}));
    load(r, {2, 9, 9});
    EXPECT_EQ(xint::zsdiv(a, 0, r), 0);
    EXPECT_EQ(words(r), (Words{1, 0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error_file(), "");
}

TEST_F(Div, ShortDivisionReturnsTheRemainder) {
    const struct {
        Words a;
        int32_t d;
        Words q;
        int32_t r;
    } cases[] = {
        {{1, 0}, 7, {1, 0}, 0},
        {{2, 0, 1}, 10, {1, 107374182}, 4},
        {{2, 0, 1}, 32767, {1, 32769}, 1},
        {{2, 0, 1}, 32768, {1, 32768}, 0}, // 64-bit steps from here on
        {{2, 0, 1}, M, {1, 1}, 1},
        {{3, 0, 0, 1}, 1, {3, 0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        XINT a, q;
        load(a, c.a);
        load(q, {});
        EXPECT_EQ(xint::zsdiv(a, c.d, q), c.r) << c.d;
        EXPECT_EQ(words(q), c.q) << c.d;
        EXPECT_EQ(xint::zsdiv(a, c.d, a), c.r) << c.d; // q may be a
        EXPECT_EQ(words(a), c.q) << c.d;
    }
}

TEST_F(Div, RoundedQuotientHalvesToEven) {
    const struct {
        int32_t a, b, q;
    } cases[] = {
        {7, 2, 4}, {5, 2, 2}, {3, 2, 2},       {1, 2, 0},          {8, 3, 3},
        {7, 3, 2}, {0, 3, 0}, {9, 1, 9},       {100000, 40000, 2}, {140000, 40000, 4},
        {6, 4, 2}, {2, 4, 0}, {M, 1 << 29, 2}, {M, M, 1},
    };
    for (const auto& c : cases) {
        XINT a, b, q;
        zset(c.a, a);
        zset(c.b, b);
        load(q, {});
        xiDividePRQ(a, b, q);
        EXPECT_EQ(words(q), (Words{1, c.q})) << c.a << " / " << c.b;
        xiDividePRQ(a, b, a); // q may be a
        EXPECT_EQ(words(a), (Words{1, c.q})) << c.a << " / " << c.b;
    }
}

TEST_F(Div, Remainder) {
    run_table("zmod", zmod,
              {
                  {{-1, 7}, {1, 2}, {1, 1}},
                  {{-1, 6}, {1, 2}, {1, 0}}, // not 2
                  {{1, 7}, {-1, 2}, {1, 1}},
                  {{-1, 7}, {-1, 2}, {1, 1}},
                  {{-1, 0}, {1, 2}, {1, 0}},
                  {{3, 0, 0, 1}, {2, 1, 1}, {1, 1}},
                  {{-3, 0, 0, 1}, {2, 1, 1}, {2, 0, 1}},
                  {{-2, 0, 1}, {1, 32768}, {1, 0}},
              });
    EXPECT_EQ(error_file(), "");
}

TEST_F(Div, RemainderIntoTheModulusIsZeroAndReported) {
    for (const Words& modulus : {Words{1, 5}, Words{-1, 5}, Words{2, 7, 9}}) {
        XINT a, b;
        load(a, {1, 17});
        load(b, modulus);
        testing::internal::CaptureStderr();
        zmod(a, b, b);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), report("Residue >= modulus in zmod."));
        EXPECT_EQ(words(b), (Words{1, 0}));
    }
    EXPECT_EQ(slurp("XINT.ERR"), report("Residue >= modulus in zmod.") +
                                     report("Residue >= modulus in zmod.") +
                                     report("Residue >= modulus in zmod."));
}

TEST_F(Div, ModularProduct) {
    XINT a, b, n, r;
    zset(M, a);
    zset(1000, n);
    zmulmod(a, a, n, r); // two-digit product, short modulus
    EXPECT_EQ(words(r), (Words{1, 329}));
    zset(-M, b);
    zmulmod(a, b, n, r);
    EXPECT_EQ(words(r), (Words{1, 1000 - 329}));
    zmulmod(a, b, n, a); // r may be a
    EXPECT_EQ(words(a), (Words{1, 671}));
    zset(M, a);
    zmulmod(a, b, n, b); // or b
    EXPECT_EQ(words(b), (Words{1, 671}));
    // A 14-digit product reduced by a 7-digit modulus: (2^210 - 1)^2 mod 2^180
    load(a, {7, M, M, M, M, M, M, M});
    load(n, {7, 0, 0, 0, 0, 0, 0, 1});
    zmulmod(a, a, n, r);
    EXPECT_EQ(words(r), (Words{1, 1}));
}

// The doubled remainder of (2^209 + 1) / (2^210 - 1) needs 8 digits: it is
// formed in a work array, and only the quotient 1 reaches the XINT.
TEST_F(Div, RoundedQuotientWithAnEightDigitDoubledRemainder) {
    auto a = std::make_unique<int32_t[]>(8);
    auto b = std::make_unique<int32_t[]>(8);
    auto q = std::make_unique<int32_t[]>(8);
    load(a.get(), {7, 1, 0, 0, 0, 0, 0, 1 << 29});
    load(b.get(), {7, M, M, M, M, M, M, M});
    xiDividePRQ(a.get(), b.get(), q.get());
    EXPECT_EQ(words(q.get()), (Words{1, 1}));
    load(a.get(), {7, M, M, M, M, M, M, M >> 1}); // 2^209 - 1: just below the half
    xiDividePRQ(a.get(), b.get(), q.get());
    EXPECT_EQ(words(q.get()), (Words{1, 0}));
}

// An 11-digit dividend (a product in a work array) by a 4-digit divisor
// makes 8 quotient words, the top one zero: the 7-digit value goes into an
// XINT of exactly eight words.
TEST_F(Div, QuotientWithMoreWordsThanItsValue) {
    int32_t a[16];
    load(a, {11, 12345, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16); // 2^300 + 12345
    auto b = std::make_unique<int32_t[]>(8);
    auto q = std::make_unique<int32_t[]>(8);
    auto r = std::make_unique<int32_t[]>(8);
    load(b.get(), {4, 7, 0, 0, 1 << 20}); // 2^110 + 7
    mpz_t A, B, Q, R;
    mpz_inits(A, B, Q, R, nullptr);
    to_mpz(A, a);
    to_mpz(B, b.get());
    mpz_fdiv_qr(Q, R, A, B);
    zdiv(a, b.get(), q.get(), r.get());
    EXPECT_EQ(words(q.get()), words_of(Q));
    EXPECT_EQ(words(q.get())[0], 7);
    EXPECT_EQ(words(r.get()), words_of(R));

    mpz_mul_2exp(R, R, 1);
    if (mpz_cmp(R, B) > 0 || (mpz_cmp(R, B) == 0 && mpz_odd_p(Q))) mpz_add_ui(Q, Q, 1);
    xiDividePRQ(a, b.get(), q.get());
    EXPECT_EQ(words(q.get()), words_of(Q));
    mpz_clears(A, B, Q, R, nullptr);
}

} // namespace
