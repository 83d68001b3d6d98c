// The exact counts: published values, both conventions against an
// independent sieve, ranges that add up, and the limits of the libraries.
#include "mp_holders.h"
#include "qel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kKinds[] = {QEL_TWINS, QEL_TRIPLETS_026, QEL_TRIPLETS_046, QEL_QUADRUPLETS};

std::string primes(uint64_t from, uint64_t x) {
    qel::Mpz c, f, X;
    mpz_set_ui(f, from);
    mpz_set_ui(X, x);
    char message[QEL_MESSAGE_SIZE];
    EXPECT_EQ(iCountPrimes(c, f, X, 2, message, sizeof message), 0) << message;
    return std::to_string(mpz_get_ui(c));
}

uint64_t tuples(int kind, int convention, uint64_t from, uint64_t x) {
    qel::Mpz c, f, X;
    mpz_set_ui(f, from);
    mpz_set_ui(X, x);
    char message[QEL_MESSAGE_SIZE];
    EXPECT_EQ(iCountTuples(c, kind, convention, f, X, 2, message, sizeof message), 0) << message;
    return mpz_get_ui(c);
}

// OEIS A006880 (pi(10^k)), A007508 (twin pairs below 10^k), A050258
// (quadruplets with p <= 10^k: by the first member), k = 1..9. The
// triplets by pattern at 10^8 are the published 55600 and 55556 (the Prime
// Pages' entry "prime triple"); the sum at 10^9, 759256.
TEST(CountValues, PublishedCounts) {
    const char* const pi[] = {"4",     "25",     "168",     "1229",    "9592",
                              "78498", "664579", "5761455", "50847534"};
    const uint64_t twins[] = {2, 8, 35, 205, 1224, 8169, 58980, 440312, 3424506};
    const uint64_t quads[] = {1, 2, 5, 12, 38, 166, 899, 4768, 28388};
    uint64_t x = 1;
    for (int k = 0; k < 9; ++k) {
        x *= 10;
        EXPECT_EQ(primes(0, x), pi[k]) << x;
        EXPECT_EQ(tuples(QEL_TWINS, QEL_COUNT_ALL, 0, x), twins[k]) << x;
        EXPECT_EQ(tuples(QEL_QUADRUPLETS, QEL_COUNT_FIRST, 0, x), quads[k]) << x;
    }
    EXPECT_EQ(tuples(QEL_TRIPLETS_026, QEL_COUNT_ALL, 0, 100000000), 55600u);
    EXPECT_EQ(tuples(QEL_TRIPLETS_046, QEL_COUNT_ALL, 0, 100000000), 55556u);
    EXPECT_EQ(tuples(QEL_TRIPLETS_026, QEL_COUNT_ALL, 0, 1000000000) +
                  tuples(QEL_TRIPLETS_046, QEL_COUNT_ALL, 0, 1000000000),
              759256u);
}

// By hand at x = 30: twins (3,5) (5,7) (11,13) (17,19), and (29,31) only by
// its first member; (5,7,11) (11,13,17) (17,19,23); (7,11,13) (13,17,19);
// (5,7,11,13) (11,13,17,19).
TEST(CountValues, ConventionsAtThirty) {
    EXPECT_EQ(tuples(QEL_TWINS, QEL_COUNT_ALL, 0, 30), 4u);
    EXPECT_EQ(tuples(QEL_TWINS, QEL_COUNT_FIRST, 0, 30), 5u);
    EXPECT_EQ(tuples(QEL_TWINS, QEL_COUNT_ALL, 0, 31), 5u);
    for (int c : {QEL_COUNT_ALL, QEL_COUNT_FIRST}) {
        EXPECT_EQ(tuples(QEL_TRIPLETS_026, c, 0, 30), 3u);
        EXPECT_EQ(tuples(QEL_TRIPLETS_046, c, 0, 30), 2u);
        EXPECT_EQ(tuples(QEL_QUADRUPLETS, c, 0, 30), 2u);
    }
    // Over a range: (11,13,17,19) belongs to [11, 11] by its first member,
    // to [19, 19] by its largest; (5,7,11,13) to [11, 18] by its largest.
    EXPECT_EQ(tuples(QEL_QUADRUPLETS, QEL_COUNT_FIRST, 11, 11), 1u);
    EXPECT_EQ(tuples(QEL_QUADRUPLETS, QEL_COUNT_ALL, 14, 18), 0u);
    EXPECT_EQ(tuples(QEL_QUADRUPLETS, QEL_COUNT_ALL, 11, 18), 1u);
    EXPECT_EQ(tuples(QEL_QUADRUPLETS, QEL_COUNT_ALL, 19, 19), 1u);
}

// An independent sieve: every tuple by its first and its last member, every
// range [a, b] on a grid below 3000 under both conventions.
TEST(CountValues, AgainstASieveOverRanges) {
    const uint64_t n = 3000;
    std::vector<bool> prime(n + 16, true);
    prime[0] = prime[1] = false;
    for (uint64_t i = 2; i * i < prime.size(); ++i)
        if (prime[i])
            for (uint64_t j = i * i; j < prime.size(); j += i) prime[j] = false;
    const std::vector<std::vector<uint64_t>> offsets{{0, 2}, {0, 2, 6}, {0, 4, 6}, {0, 2, 6, 8}};
    for (size_t k = 0; k < 4; ++k) {
        const auto& o = offsets[k];
        for (uint64_t a = 0; a <= n; a += 97)
            for (uint64_t b = a; b <= n; b += 211) {
                uint64_t by_first = 0, by_last = 0;
                for (uint64_t p = 2; p <= b; ++p) {
                    bool all = true;
                    for (uint64_t d : o) all = all && prime[p + d];
                    if (!all) continue;
                    if (p >= a && p <= b) ++by_first;
                    if (p + o.back() >= a && p + o.back() <= b) ++by_last;
                }
                ASSERT_EQ(tuples(kKinds[k], QEL_COUNT_FIRST, a, b), by_first)
                    << k << " " << a << " " << b;
                ASSERT_EQ(tuples(kKinds[k], QEL_COUNT_ALL, a, b), by_last)
                    << k << " " << a << " " << b;
            }
    }
}

// Ranges that meet add up exactly, at larger x, for every kind.
TEST(CountValues, AdjacentRangesAddUp) {
    const uint64_t x = 200000000, cut = 123456789;
    EXPECT_EQ(std::stoull(primes(0, x)),
              std::stoull(primes(0, cut)) + std::stoull(primes(cut + 1, x)));
    for (int kind : kKinds)
        for (int c : {QEL_COUNT_ALL, QEL_COUNT_FIRST})
            EXPECT_EQ(tuples(kind, c, 0, x), tuples(kind, c, 0, cut) + tuples(kind, c, cut + 1, x))
                << kind << " " << c;
}

// Beyond a library's range: status 1, a zero count, a message with the limit.
TEST(CountValues, OutOfRangeNamesTheLimit) {
    qel::Mpz c, f, x;
    char message[QEL_MESSAGE_SIZE];
    mpz_ui_pow_ui(x, 10, 31);
    mpz_add_ui(x, x, 1);
    EXPECT_EQ(iCountPrimes(c, f, x, 1, message, sizeof message), 1);
    EXPECT_EQ(mpz_sgn(c.v), 0);
    EXPECT_NE(std::string(message).find("10^31"), std::string::npos) << message;

    mpz_set_ui(x, UINT64_MAX);
    EXPECT_EQ(iCountTuples(c, QEL_TWINS, QEL_COUNT_FIRST, f, x, 1, message, sizeof message), 1);
    EXPECT_NE(std::string(message).find("18446744073709551613"), std::string::npos) << message;
    mpz_ui_pow_ui(x, 2, 64);
    EXPECT_EQ(iCountTuples(c, QEL_QUADRUPLETS, QEL_COUNT_ALL, f, x, 1, message, sizeof message), 1);
    EXPECT_NE(std::string(message).find("18446744073709551615"), std::string::npos) << message;

    mpz_set_si(f, -1);
    mpz_set_ui(x, 10);
    EXPECT_EQ(iCountPrimes(c, f, x, 1, message, sizeof message), 1);
    EXPECT_EQ(iCountTuples(c, 9, QEL_COUNT_ALL, x, x, 1, message, sizeof message), 2);

    // A short buffer is cut, NUL-terminated.
    char small[8];
    mpz_ui_pow_ui(x, 10, 40);
    mpz_set_ui(f, 0);
    EXPECT_EQ(iCountPrimes(c, f, x, 1, small, sizeof small), 1);
    EXPECT_EQ(std::string(small).size(), 7u);
    EXPECT_EQ(iCountPrimes(c, f, x, 1, nullptr, 0), 1);
}

TEST(CountValues, NthPrime) {
    qel::Mpz p, n;
    char message[QEL_MESSAGE_SIZE];
    const struct {
        unsigned long n;
        const char* prime;
    } rows[] = {{1, "2"}, {2, "3"}, {1000, "7919"}, {1000000, "15485863"}, {50847534, "999999937"}};
    for (const auto& r : rows) {
        mpz_set_ui(n, r.n);
        ASSERT_EQ(iNthPrime(p, n, 2, message, sizeof message), 0) << message;
        EXPECT_EQ(std::to_string(mpz_get_ui(p)), r.prime);
    }
    for (const char* bad : {"0", "-3", "216289611853439385"}) {
        mpz_set_str(n, bad, 10);
        EXPECT_EQ(iNthPrime(p, n, 1, message, sizeof message), 1) << bad;
        EXPECT_NE(std::string(message).find("216289611853439384"), std::string::npos);
    }
}

} // namespace
