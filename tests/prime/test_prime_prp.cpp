// The probable-prime driver and the 64-bit test: edge cases, exact
// primality below 10^6 and on random 64-bit values, and the machine-word
// path of the 64-bit test against the path through GMP integers.
#include "qel.h"
#include "prime_internal.h"
#include "test_prime_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int prp(const char* n, uint32_t t, uint32_t m) {
    ref::Z z;
    mpz_set_str(z, n, 10);
    return iPrP(z, t, m);
}

TEST(IPrP, EdgeCases) {
    const struct {
        const char* n;
        uint32_t t, m;
        int result;
    } cases[] = {
        {"0", 1, 0, 0},
        {"1", 1, 0, 0},
        {"-5", 1, 0, 0},
        {"2", 1, 0, 1},
        {"3", 1, 0, 1},
        {"9", 1, 0, 0},
        {"4", 1, 2, 0},
        {"1000003", 1, 0, 1}, // trial division undecided, the pair decides
        {"1000003", 1, 2, 1},
        {"2047", 1, 2, 0},                // passes base 2, fails the strong Lucas test
        {"2047", 1, 0, 0},                // factor 23
        {"1194649", 1, 2, 0},             // 1093^2, a strong pseudoprime to base 2 (A001262)
        {"3825123056546413051", 1, 2, 0}, // strong pseudoprime to bases 2 .. 23 (A014233)
        {"3825123056546413051", 9, 2, 0},
        {"18446744073709551557", 1, 0, 1},
        {"18446744073709551557", 20, 0, 1},
        {"340282366920938463463374607431768211297", 5, 0, 1}, // 2^128 - 159
        {"340282366920938463463374607431768211297", 30, 1000000, 1},
        {"340282366920938463463374607431768211295", 5, 0, 0}, // factor 5
        // 2^89 - 1 (a Mersenne prime: N + 1 is a power of two)
        {"618970019642690137449562111", 10, 0, 1},
        {"618970019642690137449562111", 10, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prp(c.n, c.t, c.m), c.result) << c.n << " t=" << c.t << " m=" << c.m;
}

// t is capped at 6543 strong tests (the bases 2 .. 65537); larger t reads no
// further into the table.
TEST(IPrP, LargestRuns) {
    for (uint32_t t : {6543u, 6544u, 100000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(prp("1000000007", t, 2), 1) << t;
        EXPECT_EQ(prp("1000000016000000063", t, 2), 0) << t; // 1000000007 * 1000000009
    }
}

// Primes of many sizes pass every further test of the driver: strong tests to
// the first t primes and an extra-strong Lucas test after every fifth.
TEST(IPrP, PrimesPassTheFurtherTests) {
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 7);
    ref::Z n;
    for (int bits : {20, 64, 65, 128, 300, 1000}) {
        for (int i = 0; i < 4; ++i) {
            mpz_urandomb(n, rs, bits);
            mpz_setbit(n, bits - 1);
            mpz_nextprime(n, n);
            EXPECT_EQ(iPrP(n, 60, 0), 1) << bits;
            mpz_add_ui(n, n, 2);
            // n + 2 is composite or a twin; the driver agrees with GMP.
            EXPECT_EQ(iPrP(n, 30, 0), mpz_probab_prime_p(n, 30) ? 1 : 0) << bits;
        }
    }
    gmp_randclear(rs);
}

// Before the base-2 strong test the driver looks for a table prime p above
// the trial-division limit that divides N with 2^(N-1) != 1 (mod p), which
// proves that the strong test rejects N. It must never fire where the test
// would pass: checked on products with such primes, on products built to
// satisfy 2^(N-1) = 1 (mod p), and on composite Mersenne numbers 2^e - 1,
// which are strong pseudoprimes to base 2, with a prime factor in that range.
TEST(IPrP, Base2ShortcutOnlyRejectsWhatTheStrongTestRejects) {
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 12);
    vGenPrimes16();
    ref::Z N, r, two(2), e, y;
    int fired = 0;
    for (int i = 0; i < 400; ++i) {
        const uint32_t q = ulPrime16[169 + i]; // 1009 and upward
        mpz_urandomb(r, rs, 500 + i);          // the scan reaches q for these sizes
        const bool fermat_mod_q = i % 2;
        if (fermat_mod_q) {
            // r = 1 (mod q - 1), hence N = q r = 1 (mod q - 1) and
            // 2^(N-1) = 1 (mod q)
            mpz_mul_ui(r, r, q - 1);
            mpz_add_ui(r, r, 1);
        }
        mpz_setbit(r, 0);
        mpz_mul_ui(N, r, q);
        bool other_factor = false; // another prime of the scanned range in r
        for (int j = 169; j < 6543 && !other_factor; ++j)
            other_factor = mpz_divisible_ui_p(r, ulPrime16[j]);
        const bool shortcut = qel::base2_fails_modulo_factor(N, 1000);
        if (fermat_mod_q && !other_factor) {
            ASSERT_FALSE(shortcut) << "q=" << q;
        }
        if (!fermat_mod_q) fired += shortcut;
        if (shortcut) {
            mpz_sub_ui(e, N, 1);
            mpz_powm(y, two, e, N);
            ASSERT_NE(mpz_cmp_ui(y, 1), 0) << "q=" << q;
        }
        ASSERT_EQ(iPrP(N, 1, 0), ref::sprp(N, 2) && ref::strong_lucas_selfridge(N)) << "q=" << q;
    }
    EXPECT_GT(fired, 100);
    gmp_randclear(rs);

    int mersenne = 0;
    for (unsigned ex = 131; ex < 400; ex += 2) {
        if (!iIsPrime32(ex)) continue;
        mpz_set_ui(N, 0);
        mpz_setbit(N, ex);
        mpz_sub_ui(N, N, 1);
        bool small_factor = false;
        for (int i = 169; i < 6543; ++i)
            if (mpz_divisible_ui_p(N, ulPrime16[i])) small_factor = true;
        if (!small_factor || mpz_divisible_ui_p(N, 3) || ulPrmDiv(N, 0) != 0) continue;
        ++mersenne;
        ASSERT_EQ(ref::sprp(N, 2), 1) << "2^" << ex << " - 1";
        EXPECT_FALSE(qel::base2_fails_modulo_factor(N, 1000)) << "2^" << ex << " - 1";
        EXPECT_EQ(iPrP(N, 1, 0), ref::strong_lucas_selfridge(N)) << "2^" << ex << " - 1";
        EXPECT_EQ(iPrP(N, 1, 0), 0) << "2^" << ex << " - 1";
    }
    EXPECT_GT(mersenne, 3);
}

TEST(IIsPrime64, EdgeCases) {
    const struct {
        uint64_t n;
        uint32_t m;
        int result;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {4, 0, 0},
        {9, 0, 0},
        {2, 0, 1},
        {3, 0, 1},
        {UINT64_MAX, 0, 0}, // factor 3
        {UINT64_MAX, 2, 0}, // no trial division: the strong test rejects it
        {UINT64_C(18446744073709551557), 0, 1},
        {UINT64_C(18446744073709551557), 65536, 1},
        {UINT64_C(18446744030759878681), 0, 0},     // 4294967291^2
        {UINT64_C(18446744030759878681), 65536, 0}, // reaches the pair
        {UINT64_C(4295229443), 100000, 0},          // 65537 * 65539
        {UINT64_C(4295229443), 0, 0},
        {UINT64_C(1018081), 0, 0}, // 1009^2: beyond the default trial division
        {UINT64_C(1018057), 0, 1}, // a prime below 1009^2, proven by trial division
        {UINT64_C(4294967291), 65536, 1},
        {UINT64_C(3825123056546413051), 0, 0},
        {UINT64_C(3825123056546413051), 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(iIsPrime64(c.n, c.m), c.result) << c.n << " m=" << c.m;
}

const uint32_t kLimits[] = {0, 1, 2, 3, 50, 1000, 1009, 65536, 100000};

TEST(IIsPrime64, ExactBelowOneMillion) {
    const uint32_t top = 1000000;
    const std::vector<bool> prime = ref::sieve(top);
    ref::Z z;
    for (uint32_t m : kLimits) {
        for (uint32_t n = 0; n < top; ++n) {
            ASSERT_EQ(iIsPrime64(n, m), prime[n] ? 1 : 0) << n << " m=" << m;
        }
    }
    for (uint32_t m : {0u, 2u, 100000u}) {
        for (uint32_t n = 0; n < top; ++n) {
            mpz_set_ui(z, n);
            ASSERT_EQ(iPrP(z, 1, m), prime[n] ? 1 : 0) << n << " m=" << m;
        }
    }
}

// Random values of every size from 2^32 to 2^64, odd values near 2^64, and
// primes found among them, against the deterministic reference.
TEST(IIsPrime64, ExactOnRandomValues) {
    ref::Rng rng(8);
    ref::Z z;
    int primes = 0;
    for (int i = 0; i < 100000; ++i) {
        uint64_t n = rng.next();
        if (i % 2) n >>= rng.next() % 32;
        if (i % 5 == 0) n = UINT64_MAX - 2 * (rng.next() % 100000);
        const int want = ref::is_prime_u64(n) ? 1 : 0;
        primes += want;
        ASSERT_EQ(iIsPrime64(n, 0), want) << n;
        ASSERT_EQ(iIsPrime64(n, 2), want) << n;
        ASSERT_EQ(iIsPrime64(n, 65536), want) << n;
        ref::set_u64(z, n);
        ASSERT_EQ(iPrP(z, 1, 0), want) << n;
        ASSERT_EQ(iPrP(z, 1, 2), want) << n;
    }
    EXPECT_GT(primes, 1000); // the sample reached the Lucas test often
}

// Products of two primes close together and strong pseudoprimes to base 2
// above 2^32: composites that trial division does not settle.
TEST(IIsPrime64, HardComposites) {
    ref::Rng rng(9);
    ref::Z p, q, n;
    for (int i = 0; i < 3000; ++i) {
        const unsigned bits = 17 + rng.next() % 15;
        mpz_set_ui(p, (rng.next() >> (64 - bits)) | (1ul << (bits - 1)));
        mpz_nextprime(p, p);
        mpz_set(q, p);
        for (uint64_t j = rng.next() % 50; j-- > 0;) mpz_nextprime(q, q);
        mpz_nextprime(q, q);
        mpz_mul(n, p, q);
        const uint64_t v = __mpz_get_ull(n);
        for (uint32_t m : kLimits) ASSERT_EQ(iIsPrime64(v, m), 0) << v << " m=" << m;
    }
}

// Every odd number a trial division leaves to the pair, with a limit that
// leaves all of them: below 2 * 10^5 (all pseudoprimes of the Lucas tests
// there included), then random and special 64-bit values. Both paths must
// answer alike and move ulDmax alike.
void compare_paths(uint64_t n) {
    ulDmax = 0;
    const int gmp = qel::bpsw64_gmp(n);
    const uint32_t dmax_gmp = ulDmax;
    ulDmax = 0;
    const int word = qel::bpsw64_word(n);
    ASSERT_EQ(word, gmp) << n;
    ASSERT_EQ(ulDmax, dmax_gmp) << n;
}

TEST(IIsPrime64, WordPathMatchesGmpPath) {
    for (uint64_t n = 3; n < 200000; n += 2) compare_paths(n);
    const uint64_t special[] = {UINT64_MAX,
                                UINT64_MAX - 2,
                                UINT64_C(18446744073709551557),
                                UINT64_C(1194649),
                                UINT64_C(12327121), // 3511^2
                                UINT64_C(3825123056546413051),
                                UINT64_C(18446744030759878681),
                                UINT64_C(4295229443),
                                (UINT64_C(1) << 63) - 1,
                                (UINT64_C(1) << 61) - 1,
                                (UINT64_C(1) << 32) + 1,
                                UINT64_C(9223372036854775783)};
    for (uint64_t n : special) compare_paths(n);
    ref::Rng rng(10);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t n = (rng.next() >> (rng.next() % 60)) | 1;
        compare_paths(n < 3 ? 3 : n); // both paths take odd n > 2
    }
    for (int i = 0; i < 20000; ++i) {
        // squares and near squares of odd numbers
        const uint64_t r = (rng.next() >> 32) | 1;
        compare_paths(r * r);
        compare_paths(r * r + 2);
    }
}

TEST(IIsPrime64, WordPathMatchesGmpPathWithTrialDivision) {
    ref::Rng rng(11);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t n = rng.next() >> (rng.next() % 40);
        for (uint32_t m : kLimits) {
            ulDmax = 0;
            const int gmp = qel::is_prime64_gmp(n, m);
            const uint32_t dmax = ulDmax;
            ulDmax = 0;
            ASSERT_EQ(iIsPrime64(n, m), gmp) << n << " m=" << m;
            ASSERT_EQ(ulDmax, dmax) << n << " m=" << m;
        }
    }
}

} // namespace
