// The prime table, the integer square root and trial division.
#include "qel.h"
#include "test_prime_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

const std::vector<bool>& small_primes() {
    static const std::vector<bool> p = ref::sieve(1 << 20);
    return p;
}

TEST(PrimeTable, HoldsThePrimesBelow65536WithSentinels) {
    vGenPrimes16();
    ASSERT_EQ(sizeof ulPrime16 / sizeof ulPrime16[0], 6545u);
    EXPECT_EQ(ulPrime16[0], 1u);
    EXPECT_EQ(ulPrime16[1], 2u);
    EXPECT_EQ(ulPrime16[2], 3u);
    EXPECT_EQ(ulPrime16[6542], 65521u);
    EXPECT_EQ(ulPrime16[6543], 65537u);
    EXPECT_EQ(ulPrime16[6544], 0u);
    int k = 1;
    for (uint32_t n = 2; n <= 65537; ++n) {
        if (!small_primes()[n]) continue;
        ASSERT_EQ(ulPrime16[k], n) << "entry " << k;
        ++k;
    }
    EXPECT_EQ(k, 6544);
}

TEST(PrimeTable, SecondBuildLeavesItUnchanged) {
    vGenPrimes16();
    uint32_t copy[6545];
    std::memcpy(copy, ulPrime16, sizeof copy);
    vGenPrimes16();
    EXPECT_EQ(std::memcmp(copy, ulPrime16, sizeof copy), 0);
}

// The table is all zero until a function that reads it builds it. Each case
// runs in a freshly started copy of this program.
TEST(PrimeTable, BuiltOnFirstUseByEachReader) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"iIsPrime32", [] { iIsPrime32(7); }},
        {"ulPrmDiv",
         [] {
             ref::Z n(9);
             ulPrmDiv(n, 0);
         }},
        {"iPrP",
         [] {
             ref::Z n(9);
             iPrP(n, 1, 0);
         }},
        {"iIsPrime64", [] { iIsPrime64(9, 0); }},
    };
    for (const auto& [name, call] : readers) {
        EXPECT_EXIT(
            {
                for (uint32_t v : ulPrime16)
                    if (v != 0) std::_Exit(2);
                call();
                std::_Exit(ulPrime16[6543] == 65537 && ulPrime16[6542] == 65521 ? 0 : 3);
            },
            testing::ExitedWithCode(0), "")
            << name;
    }
}

TEST(UlSqrt, EdgeCases) {
    const struct {
        uint64_t n;
        uint32_t root;
    } cases[] = {
        {0, 0},
        {1, 1},
        {3, 1},
        {4, 2},
        {8, 2},
        {9, 3},
        {15, 3},
        {16, 4},
        {UINT64_MAX, 4294967295u},
        {UINT64_C(0xFFFFFFFE00000001), 4294967295u}, // (2^32 - 1)^2
        {UINT64_C(0xFFFFFFFE00000000), 4294967294u},
        {UINT64_C(0xFFFFFFFDFFFFFFFF), 4294967294u},
        {UINT64_C(4294967296), 65536u},
        {UINT64_C(4294967295), 65535u},
    };
    for (const auto& c : cases) EXPECT_EQ(ulSqrt(c.n), c.root) << c.n;
}

// Around every square k^2 (k^2 - 1, k^2, k^2 + 2k = (k + 1)^2 - 1) for all
// k below 2^20 and for random k up to 2^32 - 1, where Newton's stopping rule
// is most delicate.
TEST(UlSqrt, NearSquares) {
    auto check = [](uint64_t k) {
        const uint64_t sq = k * k;
        ASSERT_EQ(ulSqrt(sq), k) << sq;
        ASSERT_EQ(ulSqrt(sq - 1), k - 1) << sq - 1;
        ASSERT_EQ(ulSqrt(sq + 2 * k), k) << sq + 2 * k;
    };
    for (uint64_t k = 1; k < (1u << 20); ++k) check(k);
    ref::Rng rng(1);
    for (int i = 0; i < 200000; ++i) check(1 + rng.next() % 0xFFFFFFFFu);
    check(0xFFFFFFFFu);
}

TEST(UlSqrt, RandomAgainstGmp) {
    ref::Rng rng(2);
    ref::Z z;
    for (int i = 0; i < 200000; ++i) {
        // Random values of every size, not only near 2^64.
        const uint64_t n = rng.next() >> (rng.next() % 64);
        ref::set_u64(z, n);
        mpz_sqrt(z, z);
        ASSERT_EQ(ulSqrt(n), mpz_get_ui(z)) << n;
    }
}

TEST(IIsPrime32, EdgeCases) {
    const struct {
        uint32_t n;
        int prime;
    } cases[] = {
        {0, 0},           {1, 0},           {2, 1},           {3, 1},
        {4, 0},           {5, 1},           {65521, 1},       {65537, 1},
        {4294967291u, 1}, {4294967295u, 0}, {4293001441u, 0}, // 65521^2
        {4294967279u, 1}, {4294311817u, 0},                   // 65519 * 65543
    };
    for (const auto& c : cases) EXPECT_EQ(iIsPrime32(c.n), c.prime) << c.n;
}

TEST(IIsPrime32, AgreesWithSieveAndReference) {
    const auto& p = small_primes();
    for (uint32_t n = 0; n < p.size(); ++n) ASSERT_EQ(iIsPrime32(n), p[n] ? 1 : 0) << n;
    ref::Rng rng(3);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t n = static_cast<uint32_t>(rng.next());
        ASSERT_EQ(iIsPrime32(n), ref::is_prime_u64(n) ? 1 : 0) << n;
    }
}

// The outcome the walk must reach, from its definition: N < 2 gives 0, 2
// gives 1, an even N 2; else the least prime factor if it is within the
// effective limit (a prime N counts as found once the first divisor
// candidate above floor(sqrt(N)) is within the limit), and 0 otherwise.
// Candidates are the primes up to 65536, then 6k - 1 and 6k + 1 from 65537
// with the limit capped at 4294967288.
uint32_t ref_prmdiv(uint64_t n, uint32_t limit) {
    if (n < 2) return 0;
    if (n == 2) return 1;
    if (n % 2 == 0) return 2;
    if (limit < 2) limit = 1000;
    const uint64_t cap = limit < 4294967288u ? limit : 4294967288u;
    auto next_candidate = [](uint64_t c) {
        // the least candidate above c
        for (uint64_t d = c + 1;; ++d) {
            if (d <= 65536) {
                if (d >= 3 && small_primes()[d]) return d;
            } else if (d % 6 == 1 || d % 6 == 5) {
                return d;
            }
        }
    };
    uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (s * s > n) --s;
    while ((s + 1) * (s + 1) <= n) ++s;
    for (uint64_t c = next_candidate(2); c <= s; c = next_candidate(c)) {
        const uint64_t lim = c > 65536 ? cap : limit;
        if (c > lim) return 0;
        if (n % c == 0) return static_cast<uint32_t>(c);
    }
    const uint64_t c = next_candidate(s);
    return c <= (c > 65536 ? cap : limit) ? 1 : 0;
}

TEST(UlPrmDiv, EdgeCases) {
    const struct {
        const char* n;
        uint32_t limit;
        uint32_t result;
    } cases[] = {
        {"3", 0, 1},
        {"9", 0, 3},
        {"1", 0, 0},
        {"0", 0, 0},
        {"-7", 0, 0},
        {"2", 0, 1},
        {"4", 0, 2},
        {"1022117", 0, 0}, // 1009 * 1013: the limit 1000 comes before the root
        {"1000003", 0, 0},
        {"1000003", 2, 0},
        {"1000003", 1000, 0},
        {"1000003", 1008, 0},
        {"1000003", 1009, 1},
        {"1000003", 100000, 1},
        {"4295098369", 100000, 65537}, // 65537^2
        {"4295229443", 65537, 65537},  // 65537 * 65539: the limit is the divisor
        {"4295229443", 65536, 0},
        {"4295098369", 65537, 65537},
        {"4293001441", 65521, 65521}, // 65521^2, the table's last prime
        {"4293001441", 65520, 0},
        {"4294049777", 65521, 65521},        // 65521 * 65537
        {"4295622677", 100000, 65539},       // 65539 * 65543
        {"4294967311", 100000, 1},           // the least prime above 2^32
        {"18446744073709551557", 0, 0},      // largest prime below 2^64, limit first
        {"1000036000099", 2000000, 1000003}, // 1000003 * 1000033, found by the wheel
        {"1000036000099", 1000002, 0},
        {"100000000000000000039", 100000, 0},
    };
    for (const auto& c : cases) {
        ref::Z n;
        mpz_set_str(n, c.n, 10);
        EXPECT_EQ(ulPrmDiv(n, c.limit), c.result) << c.n << " limit " << c.limit;
    }
}

TEST(UlPrmDiv, LimitTwoDecidesNoOddNumber) {
    ref::Z n;
    for (unsigned v = 3; v < 20000; v += 2) {
        mpz_set_ui(n, v);
        ASSERT_EQ(ulPrmDiv(n, 2), 0u) << v;
    }
}

// Every n below 10^5 and a spread of larger ones (factors in the table and in
// the wheel range) with limits on both sides of the decisive candidates.
TEST(UlPrmDiv, AgreesWithTheDefinition) {
    const uint32_t limits[] = {0, 3, 5, 50, 997, 1000, 65521, 65536, 65537, 65543, 100000};
    ref::Z z;
    for (uint32_t limit : limits) {
        for (uint64_t n = 0; n < 100000; ++n) {
            mpz_set_ui(z, n);
            ASSERT_EQ(ulPrmDiv(z, limit), ref_prmdiv(n, limit)) << n << " limit " << limit;
        }
    }
    ref::Rng rng(4);
    const uint32_t wide[] = {1000, 65536, 65537, 65539, 65543, 70001, 200000};
    for (int i = 0; i < 1000; ++i) {
        // products of two odd numbers around 2^16 .. 2^17 and random odd values
        const uint64_t a = 60001 + 2 * (rng.next() % 40000);
        const uint64_t b = a + 2 * (rng.next() % 1000);
        const uint64_t r = (rng.next() >> 24) | 1;
        for (uint64_t n : {a * b, r}) {
            ref::set_u64(z, n);
            for (uint32_t limit : wide)
                ASSERT_EQ(ulPrmDiv(z, limit), ref_prmdiv(n, limit)) << n << " limit " << limit;
        }
    }
}

} // namespace
