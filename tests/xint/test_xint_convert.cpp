// XINT conversions: decimal text both ways, 64-bit integers, the overflow of
// text beyond 7 digits, and the bytes of the binary record.
#include "test_xint.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Convert = XintTest;

// Largest digit, 2^30 - 1. Numbers in these tables are a signed digit count followed by base 2^30
// digits, lowest first, so {-2, 0, 1} is -(2^30).
constexpr int32_t M = 1073741823;

// The reader collects decimal digits and passes over other characters, so "3.99" reads as 399 and
// "1e3" as 13. A minus counts when it comes before the first digit: "4-2" stays positive, and
// "--5" is -5 because a second minus does not cancel the first. Text without digits gives zero,
// and "-" keeps its sign as {-1, 0}.
TEST_F(Convert, TextToXint) {
    const struct {
        const char* text;
        Words expected;
    } cases[] = {
        {"", {1, 0}},
        {"abc", {1, 0}},
        {"-", {-1, 0}},
        {"-0", {-1, 0}},
        {"12,345", {1, 12345}},
        {" -42 ", {-1, 42}},
        {"4-2", {1, 42}},
        {"--5", {-1, 5}},
        {"+7", {1, 7}},
        {"3.99", {1, 399}},
        {"1e3", {1, 13}},
        {"007", {1, 7}},
        {"1073741823", {1, M}},
        {"1073741824", {2, 0, 1}},
        {"-1152921504606846976", {-3, 0, 0, 1}}, // 2^60
        {"123456789", {1, 123456789}},           // exactly one group of nine
        {"1234567890", {2, 160826066, 1}},
        {"000000000000000000000000000000000000000000000000000000000000000000000001", {1, 1}},
        // 2^210 - 1, the largest value
        {"1645504557321206042154969182557350504982735865633579863348609023",
         {7, M, M, M, M, M, M, M}},
        {"-1645504557321206042154969182557350504982735865633579863348609023",
         {-7, M, M, M, M, M, M, M}},
        {"x\xff\x80-9", {-1, 9}}, // bytes above 127 are skipped too
    };
    for (const auto& c : cases) {
        XINT z;
        load(z, {});
        z_string_to_z(c.text, z);
        EXPECT_EQ(words(z), c.expected) << '"' << c.text << '"';
    }
    // Even the two 2^210 - 1 cases must pass without a report; the limit lies one above them.
    EXPECT_EQ(error_file(), "");
}

// Seven digits of 30 bits hold magnitudes below 2^210. From there on the result is plain {1, 0},
// for negative text too, and the call returns normally after reporting.
TEST_F(Convert, TextBeyondSevenDigitsIsReportedAndGivesZero) {
    const char* const texts[] = {
        "1645504557321206042154969182557350504982735865633579863348609024", // 2^210
        "-1645504557321206042154969182557350504982735865633579863348609024",
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999",
        "1,645,504,557,321,206,042,154,969,182,557,350,504,982,735,865,633,579,863,348,609,024,7",
    };
    for (const char* text : texts) {
        auto z = std::make_unique<int32_t[]>(8); // the sanitizer sees any write beyond
        // A valid nonzero number goes in first, so the zero checked below must have been written
        // by the call.
        load(z.get(), {3, 1, 2, 3});
        testing::internal::CaptureStderr();
        z_string_to_z(text, z.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), report("Overflow in z_string_to_z."));
        EXPECT_EQ(words(z.get()), (Words{1, 0})) << text;
    }
    // The error file gathers one report per failed text, whereas the stderr capture starts afresh
    // in each round.
    std::string expected;
    for (int i = 0; i < 4; ++i) expected += report("Overflow in z_string_to_z.");
    EXPECT_EQ(error_file(), expected);
}

// The low 60 bits fill two digits and the rest goes into a third: INT64_MAX is 7 * 2^60 + M * 2^30
// + M, and UINT64_MAX has 15 on top. INT64_MIN is the delicate case, since its magnitude 2^63 = 8
// * 2^60 does not fit an int64_t.
TEST_F(Convert, SixtyFourBitIntegers) {
    const struct {
        int64_t v;
        Words expected;
    } signed_cases[] = {
        {INT64_MIN, {-3, 0, 0, 8}}, {INT64_MAX, {3, M, M, 7}}, {0, {1, 0}}, {-1, {-1, 1}},
        {1073741824, {2, 0, 1}},
    };
    for (const auto& c : signed_cases) {
        XINT z;
        load(z, {});
        z_ll_to_z(c.v, z);
        EXPECT_EQ(words(z), c.expected) << c.v;
    }
    const struct {
        uint64_t v;
        Words expected;
    } unsigned_cases[] = {
        {UINT64_MAX, {3, M, M, 15}},
        {0, {1, 0}},
        {1ull << 60, {3, 0, 0, 1}},
    };
    for (const auto& c : unsigned_cases) {
        XINT z;
        load(z, {});
        z_ull_to_z(c.v, z);
        EXPECT_EQ(words(z), c.expected) << c.v;
    }
}

// Powers of ten check that inner zeros are kept, and the values one below them that no leading
// zero appears. 10^18 is 931322574 * 2^30 + 660865024. Negative zero prints as "-0".
TEST_F(Convert, XintToText) {
    const struct {
        Words z;
        const char* text;
    } cases[] = {
        {{1, 0}, "0"},
        {{-1, 0}, "-0"},
        {{-2, 0, 1}, "-1073741824"},
        {{1, M}, "1073741823"},
        {{1, 1000000000}, "1000000000"},
        {{1, 999999999}, "999999999"},
        {{2, 660865024, 931322574}, "1000000000000000000"},
        {{2, 660865023, 931322574}, "999999999999999999"},
        {{7, M, M, M, M, M, M, M},
         "1645504557321206042154969182557350504982735865633579863348609023"},
        {{-7, M, M, M, M, M, M, M},
         "-1645504557321206042154969182557350504982735865633579863348609023"},
        {{3, 1, 0, 1}, "1152921504606846977"},
    };
    for (const auto& c : cases) {
        XINT z;
        load(z, c.z);
        char text[80];
        // With the buffer full of 'x', the terminating null has to come from z_to_string. The
        // longest text, 64 digits with a sign and the null, takes 66 of the 80 bytes.
        std::memset(text, 'x', sizeof text);
        const int n = z_to_string(z, text);
        EXPECT_STREQ(text, c.text);
        // The return value counts the minus sign but not the terminating null.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(words(z), c.z); // the sign is back
        XINT back;
        z_string_to_z(text, back);
        // Reading the text back restores the same words, negative zero included, because the
        // reader keeps the sign of "-0".
        EXPECT_EQ(words(back), c.z);
    }
}

// The bytes of a record written to a file.
std::string record(const Words& number) {
    XINT z;
    load(z, number);
    std::FILE* f = std::fopen("record.bin", "wb");
    EXPECT_NE(f, nullptr);
    const size_t count = zfwrite0(f, z);
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    std::fclose(f);
    const size_t n = number.size(); // words written in the first block
    // A record shorter than seven words is filled up with zero words, and the return value then
    // counts that filling: {1, 5} has n = 2 and returns 5. Without filling it counts the number's
    // own words, 7 for six digits and 8 for seven.
    EXPECT_EQ(count, n <= 6 ? 7 - n : n);
    return slurp("record.bin");
}

// Builds the expected bytes by shifting, lowest byte first, so the result does not depend on the
// byte order of the machine running the test. The cast to unsigned keeps the shift of a negative
// word well defined.
std::string le_words(std::initializer_list<int32_t> ws) {
    std::string s;
    for (int32_t w : ws)
        for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<uint32_t>(w) >> 8 * b);
    return s;
}

// Records take seven words up to six digits; a seven-digit number needs eight and makes a longer
// record. The length word is stored with its sign, so negative zero survives in the file.
TEST_F(Convert, RecordWords) {
    EXPECT_EQ(record({1, 5}), le_words({1, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record({-1, 1}), le_words({-1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record({-1, 0}), le_words({-1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record({2, 0x12345678, 1}), le_words({2, 0x12345678, 1, 0, 0, 0, 0}));
    EXPECT_EQ(record({5, 1, 2, 3, 4, 5}), le_words({5, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(record({6, 1, 2, 3, 4, 5, 6}), le_words({6, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(record({-7, M, 2, 3, 4, 5, 6, 7}), le_words({-7, M, 2, 3, 4, 5, 6, 7}));
    // These two lines check le_words itself against literal bytes, since the expectations above
    // rest on it.
    EXPECT_EQ(le_words({-1}), std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(le_words({0x12345678}), std::string("\x78\x56\x34\x12", 4));
}

} // namespace

namespace {

// The rule is floor(x + 1/2), so halves go towards plus infinity: 2.5 gives 3, but -2.5 gives -2.
// The cases next to a half and the 2^64 - 1 case need a long double with a 64-bit significand.
TEST_F(Convert, LongDoubleRoundsHalvesUp) {
    const struct {
        long double x;
        Words expected;
    } cases[] = {
        {2.5L, {1, 3}},
        {-2.5L, {-1, 2}},
        {-2.6L, {-1, 3}},
        {0.4L, {1, 0}},
        {-0.4L, {1, 0}}, // not negative zero
        {-0.0L, {1, 0}},
        {0.5L, {1, 1}},
        {-0.5L, {1, 0}},
        {0.5L - 0x1p-65L, {1, 0}}, // just below a half: x + 1/2 would round to 1
        {-0.5L - 0x1p-64L, {-1, 1}},
        {1073741824.0L, {2, 0, 1}},
        {1073741823.5L, {2, 0, 1}},
        {-1073741823.5L, {-1, M}},
        {0x1p62L + 0.5L, {3, 1, 0, 4}},
        {0x1p63L + 1, {3, 1, 0, 8}}, // odd, with no room for a fraction
        {0x1p64L - 1, {3, M, M, 15}},
        {-0x1p100L, {-4, 0, 0, 0, 1 << 10}},
        {0x1p209L, {7, 0, 0, 0, 0, 0, 0, 1 << 29}},
        {0x1p210L - 0x1p146L, {7, 0, 0, 0, 0, M - ((1 << 26) - 1), M, M}}, // largest below 2^210
    };
    for (const auto& c : cases) {
        XINT z;
        load(z, {});
        z_ld_to_z(c.x, z);
        // The cast to double serves the failure message alone and may round: 0.5 - 2^-65 is shown
        // as 0.5.
        EXPECT_EQ(words(z), c.expected) << static_cast<double>(c.x);
    }
    EXPECT_EQ(error_file(), "");
}

// Finite values of magnitude 2^210 or more give the same message as overlong decimal text, while
// infinities and NaN have a message of their own. In both cases the result is {1, 0}, whatever the
// sign of the argument.
TEST_F(Convert, LongDoubleOutsideTheRangeIsReportedAndGivesZero) {
    const struct {
        long double x;
        const char* message;
    } cases[] = {
        {0x1p210L, "Overflow in z_string_to_z."},
        {-0x1p210L, "Overflow in z_string_to_z."},
        {LDBL_MAX, "Overflow in z_string_to_z."},
        {__builtin_infl(), "Non-finite argument in z_ld_to_z."},
        {-__builtin_infl(), "Non-finite argument in z_ld_to_z."},
        {__builtin_nanl(""), "Non-finite argument in z_ld_to_z."},
    };
    std::string expected;
    for (const auto& c : cases) {
        auto z = std::make_unique<int32_t[]>(8);
        load(z.get(), {2, 1, 1});
        testing::internal::CaptureStderr();
        z_ld_to_z(c.x, z.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), report(c.message));
        EXPECT_EQ(words(z.get()), (Words{1, 0}));
        expected += report(c.message);
    }
    // The file must hold the reports in the order of the cases, each exactly once.
    EXPECT_EQ(error_file(), expected);
}

} // namespace
