// The strong test and the Lucas tests: edge cases, the Selfridge search and
// its record, the exact sets of pseudoprimes each admits, and the residues of
// the two ways of running the Lucas sequences.
#include "qel.h"
#include "prime_internal.h"
#include "test_prime_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct NamedTest {
    const char* name;
    std::function<int(mpz_srcptr)> lib;
    std::function<int(mpz_srcptr)> reference;
};

const std::vector<NamedTest>& all_tests() {
    static const std::vector<NamedTest> tests = {
        {"iMillerRabin base 2", [](mpz_srcptr n) { return iMillerRabin(n, 2); },
         [](mpz_srcptr n) { return ref::sprp(n, 2); }},
        {"iMillerRabin base 3", [](mpz_srcptr n) { return iMillerRabin(n, 3); },
         [](mpz_srcptr n) { return ref::sprp(n, 3); }},
        {"iLucasSelfridge", [](mpz_srcptr n) { return iLucasSelfridge(n); },
         [](mpz_srcptr n) { return ref::lucas_selfridge(n); }},
        {"iStrongLucasSelfridge", [](mpz_srcptr n) { return iStrongLucasSelfridge(n); },
         [](mpz_srcptr n) { return ref::strong_lucas_selfridge(n); }},
        {"iExtraStrongLucas B=3", [](mpz_srcptr n) { return iExtraStrongLucas(n, 3); },
         [](mpz_srcptr n) { return ref::extra_strong(n, 3); }},
        {"iExtraStrongLucas B=5", [](mpz_srcptr n) { return iExtraStrongLucas(n, 5); },
         [](mpz_srcptr n) { return ref::extra_strong(n, 5); }},
        {"iExtraStrongLucas B=7", [](mpz_srcptr n) { return iExtraStrongLucas(n, 7); },
         [](mpz_srcptr n) { return ref::extra_strong(n, 7); }},
        {"iExtraStrongLucas B=11", [](mpz_srcptr n) { return iExtraStrongLucas(n, 11); },
         [](mpz_srcptr n) { return ref::extra_strong(n, 11); }},
        {"iExtraStrongLucas B=10733", [](mpz_srcptr n) { return iExtraStrongLucas(n, 10733); },
         [](mpz_srcptr n) { return ref::extra_strong(n, 10733); }},
    };
    return tests;
}

TEST(ProbablePrimeTests, SharedPreliminaries) {
    const struct {
        const char* n;
        int result;
    } cases[] = {{"0", 0}, {"1", 0}, {"-7", 0}, {"2", 1}, {"4", 0}, {"100000000000000000000", 0},
                 {"3", 1}, {"5", 1}, {"7", 1}};
    for (const auto& t : all_tests())
        for (const auto& c : cases) {
            ref::Z n;
            mpz_set_str(n, c.n, 10);
            EXPECT_EQ(t.lib(n), c.result) << t.name << " N=" << c.n;
        }
}

TEST(ProbablePrimeTests, NamedCases) {
    const struct {
        const char* what;
        std::function<int(mpz_srcptr)> test;
        unsigned long n;
        int result;
    } cases[] = {
        {"MR base 2", [](mpz_srcptr n) { return iMillerRabin(n, 2); }, 2047, 1},
        {"MR base 3", [](mpz_srcptr n) { return iMillerRabin(n, 3); }, 2047, 0},
        {"MR base 3, factor 3", [](mpz_srcptr n) { return iMillerRabin(n, 3); }, 9, 0},
        {"MR base 3 moves to 4", [](mpz_srcptr n) { return iMillerRabin(n, 3); }, 3, 1},
        {"MR base 0", [](mpz_srcptr n) { return iMillerRabin(n, 0); }, 2047, 1},
        {"MR base 1", [](mpz_srcptr n) { return iMillerRabin(n, 1); }, 2047, 1},
        {"MR base 15, N = 21: factor 3", [](mpz_srcptr n) { return iMillerRabin(n, 15); }, 21, 0},
        // 2^32 - 1 divides the base: it moves to 2^32 (= 1 mod N), not to 0.
        {"MR base 2^32 - 1", [](mpz_srcptr n) { return iMillerRabin(n, 4294967295u); }, 4294967295u,
         1},
        {"MR base 2^32 - 1, N = 65537", [](mpz_srcptr n) { return iMillerRabin(n, 4294967295u); },
         65537, 1},
        {"LS square", iLucasSelfridge, 9, 0},
        {"LS square", iLucasSelfridge, 25, 0},
        {"LS", iLucasSelfridge, 323, 1},
        {"LS", iLucasSelfridge, 377, 1},
        {"LS", iLucasSelfridge, 1159, 1},
        {"LS", iLucasSelfridge, 1829, 1},
        {"SLS", iStrongLucasSelfridge, 323, 0},
        {"SLS", iStrongLucasSelfridge, 377, 0},
        {"SLS", iStrongLucasSelfridge, 5459, 1},
        {"SLS", iStrongLucasSelfridge, 5777, 1},
        {"SLS", iStrongLucasSelfridge, 10877, 1},
        {"SLS square", iStrongLucasSelfridge, 1194649, 0}, // 1093^2
        {"ESL B=3", [](mpz_srcptr n) { return iExtraStrongLucas(n, 3); }, 5777, 1},
        {"ESL B=3", [](mpz_srcptr n) { return iExtraStrongLucas(n, 3); }, 10877, 1},
        {"ESL square", [](mpz_srcptr n) { return iExtraStrongLucas(n, 3); }, 9, 0},
        {"ESL square", [](mpz_srcptr n) { return iExtraStrongLucas(n, 3); }, 25, 0},
    };
    for (const auto& c : cases) {
        ref::Z n;
        mpz_set_ui(n, c.n);
        EXPECT_EQ(c.test(n), c.result) << c.what << " N=" << c.n;
    }
}

// A base of 0 or 1 is base 2; a starting parameter of 0, 1, 2 or any value
// that is not above 2 as a signed 32-bit number is P = 3.
TEST(ProbablePrimeTests, DefaultBaseAndParameter) {
    ref::Z n;
    for (unsigned long v = 3; v < 20000; v += 2) {
        mpz_set_ui(n, v);
        const int mr2 = iMillerRabin(n, 2);
        ASSERT_EQ(iMillerRabin(n, 0), mr2) << v;
        ASSERT_EQ(iMillerRabin(n, 1), mr2) << v;
        const int esl3 = iExtraStrongLucas(n, 3);
        for (uint32_t B : {0u, 1u, 2u, 0x80000000u, 0xFFFFFFFFu})
            ASSERT_EQ(iExtraStrongLucas(n, B), esl3) << v << " B=" << B;
    }
}

// The composites each test passes below the bound must be exactly those the
// reference passes, and every odd prime passes every test. One case per test.
class PseudoprimeSets : public testing::TestWithParam<size_t> {};

TEST_P(PseudoprimeSets, MatchTheReference) {
    const NamedTest& t = all_tests()[GetParam()];
    const uint32_t limit = 200000;
    const std::vector<bool> prime = ref::sieve(limit);
    ref::Z n;
    std::ostringstream lib_only, ref_only, failed_primes;
    std::vector<unsigned> passed;
    for (uint32_t v = 3; v < limit; v += 2) {
        mpz_set_ui(n, v);
        const int got = t.lib(n);
        if (prime[v]) {
            if (got != 1) failed_primes << v << ' ';
            continue;
        }
        const int want = t.reference(n);
        if (got && !want) lib_only << v << ' ';
        if (want && !got) ref_only << v << ' ';
        if (got) passed.push_back(v);
    }
    EXPECT_EQ(failed_primes.str(), "") << t.name << ": primes that fail";
    EXPECT_EQ(lib_only.str(), "") << t.name << ": composites only the library passes";
    EXPECT_EQ(ref_only.str(), "") << t.name << ": composites only the reference passes";
    EXPECT_FALSE(passed.empty()) << t.name << " admits no pseudoprime at all";
}

INSTANTIATE_TEST_SUITE_P(EachTest, PseudoprimeSets, testing::Range<size_t>(0, all_tests().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (const char* c = all_tests()[info.param].name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(PseudoprimeSets, CoverEveryTest) {
    EXPECT_EQ(all_tests().size(), 9u);
}

// The first pseudoprimes of each kind, as published for these definitions
// in the OEIS: A001262 (strong, base 2), A020229 (strong, base 3), A217120
// (Lucas with Selfridge's parameters), A217255 (strong Lucas, Selfridge's
// parameters).
TEST(ProbablePrimeTests, KnownPseudoprimes) {
    const struct {
        const char* name;
        std::function<int(mpz_srcptr)> test;
        std::vector<unsigned> first;
        unsigned below;
    } kinds[] = {
        {"strong base 2 (A001262)",
         [](mpz_srcptr n) { return iMillerRabin(n, 2); },
         {2047, 3277, 4033, 4681, 8321, 15841, 29341, 42799, 49141, 52633, 65281, 74665, 80581,
          85489, 88357, 90751},
         100000},
        {"strong base 3 (A020229)",
         [](mpz_srcptr n) { return iMillerRabin(n, 3); },
         {121, 703, 1891, 3281, 8401, 8911, 10585, 12403, 16531, 18721, 19345, 23521, 31621},
         32000},
        {"Lucas-Selfridge (A217120)",
         iLucasSelfridge,
         {323, 377, 1159, 1829, 3827, 5459, 5777, 9071, 9179, 10877, 11419, 11663, 13919, 14839,
          16109, 16211, 18407, 18971, 19043},
         20000},
        {"strong Lucas-Selfridge (A217255)",
         iStrongLucasSelfridge,
         {5459, 5777, 10877, 16109, 18971, 22499, 24569, 25199, 40309, 58519, 75077, 97439},
         100000},
    };
    const std::vector<bool> prime = ref::sieve(100000);
    ref::Z n;
    for (const auto& k : kinds) {
        std::vector<unsigned> found;
        for (unsigned v = 3; v < k.below; v += 2) {
            if (prime[v]) continue;
            mpz_set_ui(n, v);
            if (k.test(n)) found.push_back(v);
        }
        EXPECT_EQ(found, k.first) << k.name;
    }
}

// Composites and primes of many limbs, with the extra-strong test from
// starting parameters well beyond 46340 (D = P^2 - 4 no longer fits 32 bits).
TEST(ProbablePrimeTests, LargeNumbersAndParameters) {
    ref::Z n, p, q;
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 5);
    const uint32_t params[] = {3, 5, 10733, 46340, 46341, 100000, 2147483647u};
    for (int bits : {64, 100, 200, 700}) {
        for (int i = 0; i < 6; ++i) {
            mpz_urandomb(p, rs, bits / 2);
            mpz_nextprime(p, p);
            mpz_urandomb(q, rs, bits / 2);
            mpz_nextprime(q, q);
            mpz_mul(n, p, q);
            for (mpz_srcptr v : {static_cast<mpz_srcptr>(p), static_cast<mpz_srcptr>(n)}) {
                const int is_prime = v == static_cast<mpz_srcptr>(p);
                for (const auto& t : all_tests())
                    ASSERT_EQ(t.lib(v), t.reference(v)) << t.name << " bits " << bits;
                for (uint32_t B : params) {
                    ASSERT_EQ(iExtraStrongLucas(v, B), ref::extra_strong(v, B)) << "B=" << B;
                    if (is_prime) {
                        ASSERT_EQ(iExtraStrongLucas(v, B), 1) << "B=" << B;
                    }
                }
            }
        }
    }
    gmp_randclear(rs);
    // Small N with large parameters: N may divide P^2 - 4, or share a factor.
    for (unsigned long v = 3; v < 3000; v += 2) {
        mpz_set_ui(n, v);
        for (uint32_t B : params) ASSERT_EQ(iExtraStrongLucas(n, B), ref::extra_strong(n, B)) << v;
    }
}

TEST(SelfridgeSearch, ChoosesTheFirstDWithSymbolMinusOne) {
    const struct {
        unsigned long n;
        long D;
        long Q;
    } cases[] = {
        {5, -7, 2}, // D = 5: gcd 5 = N, symbol 0, skipped
        {7, 5, -1}, {19, -7, 2}, {11, 13, -3}, {13, 5, -1},
    };
    for (const auto& c : cases) {
        ref::Z n;
        mpz_set_ui(n, c.n);
        const qel::SelfridgeParams sp = qel::selfridge_search(n);
        EXPECT_FALSE(sp.factor_found) << c.n;
        EXPECT_EQ(sp.D, c.D) << c.n;
        EXPECT_EQ(sp.Q, c.Q) << c.n;
    }
    ref::Z n(35); // 5 * 7: gcd(35, 5) = 5 is a proper factor
    EXPECT_TRUE(qel::selfridge_search(n).factor_found);
}

TEST(SelfridgeSearch, DmaxRecordsTheLargestD) {
    // Zero at start, in a freshly started copy of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ulDmax == 0 ? 0 : 1), testing::ExitedWithCode(0), "");

    ulDmax = 0;
    ref::Z n;
    for (unsigned long v : {7ul, 13ul, 17ul, 23ul, 1000003ul}) { // (5/N) = -1
        mpz_set_ui(n, v);
        iLucasSelfridge(n);
        iStrongLucasSelfridge(n);
    }
    EXPECT_EQ(ulDmax, 0u);
    mpz_set_ui(n, 19);
    iStrongLucasSelfridge(n);
    EXPECT_GE(ulDmax, 7u);
    mpz_set_ui(n, 11);
    iLucasSelfridge(n);
    EXPECT_GE(ulDmax, 13u);
    const uint32_t high = ulDmax;
    mpz_set_ui(n, 13);
    iLucasSelfridge(n);
    EXPECT_EQ(ulDmax, high); // it never decreases
}

// Past |D| = 2147483645 the search ends the program. Only squares get that
// far from D = 5, and the tests reject squares first, so the search is
// started near the end here: for N = 1000003^2 every symbol is +1.
TEST(SelfridgeSearch, OverflowIsAFatalExit) {
    EXPECT_EXIT(
        {
            ref::Z n(1000003);
            mpz_mul(n, n, n);
            qel::selfridge_search(n, 2147483641);
        },
        testing::ExitedWithCode(1),
        "^\n ERROR: D overflows signed long in Lucas-Selfridge test\\.\n N=1000006000009\n "
        "\\|D\\|=2147483647\n\n$");
}

// The right-to-left chain and the two ladders against the matrix powers of the
// reference, on random odd moduli of one to many limbs.
TEST(LucasSequences, ChainAndLadderGiveTheReferenceResidues) {
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 6);
    ref::Z N, k, U, V, Ur, Vr, Vk, Vk1, Qk, Qr, Qz, Uk1r, Vk1r, k1;
    const struct {
        unsigned long P;
        long Q;
    } params[] = {{1, -1},       {1, 2}, {1, -2}, {1, 3},     {1, -3},          {1, 5},
                  {1, -1000003}, {3, 1}, {4, 1},  {10733, 1}, {2147483647ul, 1}};
    for (int bits : {5, 20, 64, 65, 130, 1000}) {
        for (int i = 0; i < 20; ++i) {
            mpz_urandomb(N, rs, bits);
            mpz_setbit(N, 0);
            if (mpz_cmp_ui(N, 3) < 0) mpz_set_ui(N, 3);
            qel::PrimeWork w(N);
            for (const auto& pq : params) {
                mpz_urandomb(k, rs, 1 + i * 7 % 150);
                const long D = static_cast<long>(pq.P * pq.P) - 4 * pq.Q;
                ref::Z Pz, Qzz(pq.Q), Dz;
                mpz_set_ui(Pz, pq.P);
                mpz_mul(Dz, Pz, Pz);
                mpz_submul_ui(Dz, Qzz, 4);
                ref::lucas_uv(Ur, Vr, N, Pz, Qzz, k);
                if (mpz_fits_slong_p(Dz)) {
                    qel::lucas_chain_rl(U, V, k, pq.P, pq.Q, D, N, w);
                    ASSERT_EQ(mpz_cmp(U, Ur), 0) << "U, P=" << pq.P << " Q=" << pq.Q;
                    ASSERT_EQ(mpz_cmp(V, Vr), 0) << "V, P=" << pq.P << " Q=" << pq.Q;
                }
                if (mpz_sgn(k) == 0) continue;
                qel::lucas_v_ladder(Vk, Vk1, Qk, k, pq.P, pq.Q, N, w);
                mpz_add_ui(k1, k, 1);
                ref::lucas_uv(Uk1r, Vk1r, N, Pz, Qzz, k1);
                mpz_mod(Qz, Qzz, N);
                mpz_powm(Qr, Qz, k, N);
                ASSERT_EQ(mpz_cmp(Vk, Vr), 0) << "ladder V_k, P=" << pq.P << " Q=" << pq.Q;
                ASSERT_EQ(mpz_cmp(Vk1, Vk1r), 0) << "ladder V_k+1";
                ASSERT_EQ(mpz_cmp(Qk, Qr), 0) << "ladder Q^k";
                if (pq.Q == 1) {
                    // The same V with P given as a residue, and with a
                    // residue P of full size.
                    mpz_mod(Pz, Pz, N);
                    qel::lucas_v_ladder_unit(Vk, Vk1, k, Pz, N, w);
                    ASSERT_EQ(mpz_cmp(Vk, Vr), 0) << "unit ladder V_k, P=" << pq.P;
                    ASSERT_EQ(mpz_cmp(Vk1, Vk1r), 0) << "unit ladder V_k+1, P=" << pq.P;
                    mpz_urandomm(Pz, rs, N);
                    qel::lucas_v_ladder_unit(Vk, Vk1, k, Pz, N, w);
                    ref::lucas_uv(Ur, Vr, N, Pz, Qzz, k);
                    ref::lucas_uv(Uk1r, Vk1r, N, Pz, Qzz, k1);
                    ASSERT_EQ(mpz_cmp(Vk, Vr), 0) << "unit ladder V_k, random P";
                    ASSERT_EQ(mpz_cmp(Vk1, Vk1r), 0) << "unit ladder V_k+1, random P";
                }
                if (pq.P == 1) {
                    qel::lucas_u_ladder(U, V, k, pq.Q, N, w);
                    ASSERT_EQ(mpz_cmp(U, Ur), 0) << "U ladder U_k, Q=" << pq.Q;
                    ASSERT_EQ(mpz_cmp(V, Uk1r), 0) << "U ladder U_k+1, Q=" << pq.Q;
                }
            }
        }
    }
    gmp_randclear(rs);
}

// The strong Lucas test against the definition where Q is not -1 and the
// test runs through the sequences with Q' = 1: every odd N below 30000 (Q
// sharing a factor with N, N + 1 a power of two), numbers 2^k - 1 (index
// d = 1), primes and products of two primes with one chosen so that their
// Selfridge parameters agree, and random odd numbers of up to 1500 bits.
TEST(ProbablePrimeTests, StrongLucasThroughUnitQMatchesTheDefinition) {
    ref::Z n, p, q;
    for (unsigned long v = 3; v < 30000; v += 2) {
        mpz_set_ui(n, v);
        ASSERT_EQ(iStrongLucasSelfridge(n), ref::strong_lucas_selfridge(n)) << v;
    }
    for (int k = 2; k < 200; ++k) {
        mpz_set_ui(n, 0);
        mpz_setbit(n, k);
        mpz_sub_ui(n, n, 1);
        ASSERT_EQ(iStrongLucasSelfridge(n), ref::strong_lucas_selfridge(n)) << "2^" << k << "-1";
    }
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 15);
    int unit_q = 0;
    for (int bits : {40, 64, 65, 128, 300, 700, 1500}) {
        for (int i = 0; i < (bits > 600 ? 6 : 30); ++i) {
            mpz_urandomb(p, rs, bits / 2);
            mpz_nextprime(p, p);
            mpz_urandomb(q, rs, bits / 2);
            mpz_nextprime(q, q);
            // q = 1 (mod 4 |D_p|) keeps the symbol of D_p for q as for p
            // for small D, so that p q is more often tested with that D.
            const long dp = ref::selfridge_d(p);
            const unsigned long m = 4 * static_cast<unsigned long>(std::labs(dp));
            mpz_sub_ui(q, q, mpz_fdiv_ui(q, m) - 1);
            while (!mpz_probab_prime_p(q, 25)) mpz_add_ui(q, q, m);
            mpz_mul(n, p, q);
            for (mpz_srcptr v : {static_cast<mpz_srcptr>(p), static_cast<mpz_srcptr>(n)}) {
                if (ref::selfridge_d(v) != 5) ++unit_q;
                ASSERT_EQ(iStrongLucasSelfridge(v), ref::strong_lucas_selfridge(v))
                    << "bits " << bits;
            }
            mpz_urandomb(n, rs, bits);
            mpz_setbit(n, 0);
            ASSERT_EQ(iStrongLucasSelfridge(n), ref::strong_lucas_selfridge(n)) << "bits " << bits;
        }
    }
    EXPECT_GT(unit_q, 100);
    gmp_randclear(rs);
}

} // namespace
