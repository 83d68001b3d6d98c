// The primality checks on the real records: every end point of the decimal
// records is a probable prime, and the interior of every record with a start
// below 10^18 holds no prime. The interior's pieces give the same answer
// however the gap is split.
#include "gapcheck_fixture.h"

#include "mp_holders.h"

using namespace gapcheck;
using namespace gapcheck_test;
using qel::Mpz;

namespace {

// Under the sanitizers every test runs some times slower; there the end
// points are tested up to 1000 digits (406 of the 899 records: the
// code paths are the same), in the plain build all of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kEndpointDigits = 1000;
#else
constexpr uint64_t kEndpointDigits = 3000;
#endif

} // namespace

TEST(GapcheckPrimes, EndPointsOfTheDecimalRecordsAreProbablePrimes) {
    auto items = read_items(sample("gaps_six_decimal.txt"));
    ASSERT_EQ(items.size(), 899u);
    std::erase_if(items, [](const Item& i) {
        return i.fields.digits > static_cast<int64_t>(kEndpointDigits);
    });
    const auto results = check_all(items, CheckOptions{});
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(results[i].status, Status::ok) << items[i].line << ": " << results[i].reason;
        EXPECT_EQ(results[i].level, Level::endpoints) << items[i].line;
    }
}

TEST(GapcheckPrimes, InteriorsBelowTenToTheEighteenAreComposite) {
    auto items = read_items(sample("allgaps_sample.sql"));
    std::erase_if(items, [](const Item& i) { return i.fields.digits > 18; });
    ASSERT_GT(items.size(), 500u);
    CheckOptions options;
    options.interior = true;
    const auto results = check_all(items, options);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(results[i].status, Status::ok) << items[i].line << ": " << results[i].reason;
        EXPECT_EQ(results[i].level, Level::interior) << items[i].line;
    }
}

// The gap 1132 after 1693182318746371 (the first of its size) checked in
// pieces of every length from 1 to the whole gap; the same gap made one
// longer holds the prime p1 + 1132 inside, found by every split.
TEST(GapcheckPrimes, PiecesSplitTheInteriorExactly) {
    Mpz p1;
    mpz_set_str(p1, "1693182318746371", 10);
    ASSERT_EQ(iGapEndpoints(p1, 1132), 0);
    for (uint64_t piece : {1u, 2u, 7u, 64u, 500u, 1131u, 1132u, 5000u}) {
        for (uint64_t lo = 0; lo < 1132; lo += piece) {
            uint64_t at = 99;
            ASSERT_EQ(iGapInterior(p1, 1132, lo, lo + piece, nullptr, &at), 1)
                << piece << " " << lo;
        }
        Mpz next;
        mpz_add_ui(next, p1, 1133);
        mpz_nextprime(next, next);
        mpz_sub(next, next, p1);
        const uint64_t longer = mpz_get_ui(next);
        int found = 0;
        for (uint64_t lo = 0; lo < longer; lo += piece) {
            uint64_t at = 0;
            if (iGapInterior(p1, longer, lo, lo + piece, nullptr, &at) == 0) {
                EXPECT_EQ(at, 1132u);
                ++found;
            }
        }
        EXPECT_EQ(found, 1) << piece;
    }
}

// Small starts, where the sieving primes lie inside the interval: a prime is
// never struck by itself.
TEST(GapcheckPrimes, SmallStartsKeepTheirPrimes) {
    const struct {
        unsigned long p1;
        uint64_t gap;
        int result;
        uint64_t at;
    } cases[] = {
        {2, 1, 1, 0},     {3, 2, 1, 0},      {7, 4, 1, 0},    {23, 6, 1, 0},
        {89, 8, 1, 0},    {2, 3, 0, 1},      {3, 4, 0, 2},    {7, 6, 0, 4},
        {1327, 34, 1, 0}, {1327, 36, 0, 34}, {113, 14, 1, 0},
    };
    for (const auto& c : cases) {
        Mpz p1;
        mpz_set_ui(p1, c.p1);
        uint64_t at = 0;
        EXPECT_EQ(iGapInterior(p1, c.gap, 0, c.gap, nullptr, &at), c.result)
            << c.p1 << " " << c.gap;
        if (c.result == 0) {
            EXPECT_EQ(at, c.at) << c.p1;
        }
    }
}

TEST(GapcheckPrimes, StopFlagEndsAPiece) {
    Mpz p1;
    mpz_set_str(p1, "1693182318746371", 10);
    const int stop = 1;
    EXPECT_EQ(iGapInterior(p1, 1132, 1, 1132, &stop, nullptr), -2);
    EXPECT_EQ(iGapEndpoints(p1, 1134), 2);
    mpz_add_ui(p1, p1, 2);
    EXPECT_EQ(iGapEndpoints(p1, 1130), 1);
}
