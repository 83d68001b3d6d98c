// XINT representation: zstart's constants, setting from a machine word,
// copies, zero tests, negation, parity, comparisons and the error report.
#include "test_xint.h"

#include <cfloat>
#include <cstdint>

namespace {

using Core = XintTest;

// The small constants are compared as whole arrays and the division parameters by exact equality,
// because each of them is exactly representable in a 64-bit significand.
TEST_F(Core, StartSetsTheConstantsAndDivisionParameters) {
    EXPECT_EQ(words(XI_0), (Words{1, 0}));
    EXPECT_EQ(words(XI_1), (Words{1, 1}));
    EXPECT_EQ(words(XI_NEG1), (Words{-1, 1}));
    int32_t* const small[] = {XI_2, XI_3, XI_4, XI_5, XI_6, XI_7, XI_8, XI_9, XI_10, XI_11, XI_12};
    for (int k = 2; k <= 12; ++k) {
        EXPECT_EQ(words(small[k - 2]), (Words{1, k})) << k;
        // The words above the single digit must be zero, not merely unused.
        for (int i = 2; i < 8; ++i) EXPECT_EQ(small[k - 2][i], 0) << k; // only words 0, 1
    }
    EXPECT_EQ(ldRadixDiv, 1073741824.0L);
    EXPECT_EQ(ldEpsilonDiv, 3 * 0x1p-63L);
    // The fudge value is the radix times (1 + epsilon): 2^30 * 3 * 2^-63 = 3 * 2^-33. Near 2^30 a
    // 64-bit significand has steps of 2^-33, so this is three steps above the radix; a 53-bit
    // double would lose it.
    EXPECT_EQ(ldFudgeDiv - ldRadixDiv, 3 * 0x1p-33L);
    EXPECT_EQ(ldFudgeDiv, 0x1p30L + 0x3p-33L);
    zstart(); // again: the same values
    EXPECT_EQ(ldFudgeDiv, 0x1p30L + 0x3p-33L);
    EXPECT_EQ(words(XI_12), (Words{1, 12}));
}

// Magnitudes from 2^30 up need a second digit: 2147483647 is 1 * 2^30 + 1073741823. INT32_MIN has
// the magnitude 2 * 2^30, which an int32_t cannot hold.
TEST_F(Core, SetFromAWord) {
    const struct {
        int32_t value;
        Words expected;
    } cases[] = {
        {0, {1, 0}},
        {-1, {-1, 1}},
        {1, {1, 1}},
        {1073741823, {1, 1073741823}},
        {-1073741823, {-1, 1073741823}},
        {1073741824, {2, 0, 1}},
        {-1073741824, {-2, 0, 1}},
        {2147483647, {2, 1073741823, 1}},
        {INT32_MIN, {-2, 0, 2}},
    };
    for (const auto& c : cases) {
        XINT z;
        load(z, {});
        zset(c.value, z);
        EXPECT_EQ(words(z), c.expected) << c.value;
    }
}

TEST_F(Core, CopyTakesLengthAndDigitsOnly) {
    XINT a, b;
    load(a, {-3, 1, 2, 3});
    load(b, {});
    zcopy(a, b);
    EXPECT_EQ(words(b), (Words{-3, 1, 2, 3}));
    // Three digits end at word 3, so word 4 must still hold the filler that load put there.
    EXPECT_EQ(b[4], kJunk);
    zcopy(a, a);
    EXPECT_EQ(words(a), (Words{-3, 1, 2, 3}));
}

// The result is 0 or 1 and does not carry the sign. The digit itself matters just for a length of
// one; longer numbers are taken as nonzero, which relies on callers keeping the top digit nonzero.
TEST_F(Core, TestForZero) {
    const struct {
        Words z;
        int expected;
    } cases[] = {
        {{1, 0}, 0},     {{-1, 0}, 0},       {{0, 7}, 0}, // a length word of 0 reads as zero
        {{1, 5}, 1},     {{-1, 5}, 1},       {{2, 0, 1}, 1},
        {{2, 0, 0}, 1}, // two digits count as nonzero without a look at them
        {{-2, 0, 1}, 1}, {{-3, 0, 0, 1}, 1}, {{-2, 0, 0}, 1}, // negative, zero lowest digit
    };
    for (const auto& c : cases) {
        XINT z;
        load(z, c.z);
        EXPECT_EQ(ztest(z), c.expected) << c.z[0] << " " << c.z[1];
    }
}

// Negation flips the length word and leaves the digits alone, so zero turns into negative zero and
// back.
TEST_F(Core, NegateAndNegativeZero) {
    const struct {
        Words a, expected;
    } cases[] = {
        {{1, 0}, {-1, 0}},
        {{-1, 0}, {1, 0}},
        {{1, 5}, {-1, 5}},
        {{-2, 3, 4}, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        XINT a, b;
        load(a, c.a);
        load(b, {});
        zneg(a, b);
        EXPECT_EQ(words(b), c.expected);
        EXPECT_EQ(words(a), c.a); // the operand is unchanged
        // Source and destination may be the same array.
        zneg(a, a);
        EXPECT_EQ(words(a), c.expected);
    }
}

// Parity is that of the magnitude: -3 gives 1, not the -1 that C's % operator would give. Since
// the radix is even, the lowest digit decides, and 2^30 = {2, 0, 1} is even.
TEST_F(Core, ParityLooksAtTheUnitsDigit) {
    XINT z;
    zset(-3, z);
    EXPECT_EQ(zparity(z), 1);
    zset(0, z);
    EXPECT_EQ(zparity(z), 0);
    zset(1 << 30, z);
    EXPECT_EQ(zparity(z), 0);
    zset(INT32_MAX, z);
    EXPECT_EQ(zparity(z), 1);
}

// The signed lengths decide first, then the digits from the top down: {3, 0, 0, 4} exceeds {3, 7,
// 7, 3} despite its smaller low digits. For two negative numbers the digit order is reversed.
TEST_F(Core, SignedComparison) {
    const struct {
        Words a, b;
        int expected;
    } cases[] = {
        {{-1, 5}, {1, 3}, -1},
        {{-1, 5}, {-1, 3}, -1},
        {{-1, 3}, {-1, 5}, 1},
        {{2, 0, 1}, {1, 1073741823}, 1},
        {{-2, 0, 1}, {-1, 1073741823}, -1},
        {{1, 1073741823}, {2, 0, 1}, -1},
        {{3, 1, 2, 3}, {3, 1, 2, 3}, 0},
        {{3, 1, 2, 3}, {3, 2, 2, 3}, -1},
        {{3, 9, 2, 3}, {3, 1, 2, 3}, 1},
        {{-3, 9, 2, 3}, {-3, 1, 2, 3}, -1},
        {{3, 0, 0, 4}, {3, 7, 7, 3}, 1},
        {{-1, 0}, {1, 0}, -1}, // negative zero is below zero
        {{1, 0}, {-1, 0}, 1},
        {{-1, 0}, {-1, 0}, 0},
        {{1, 0}, {-1, 7}, 1},
    };
    for (const auto& c : cases) {
        XINT a, b;
        load(a, c.a);
        load(b, c.b);
        EXPECT_EQ(zcompare(a, b), c.expected) << c.a[0] << "," << c.a[1] << " vs " << c.b[0];
        // Swapping the operands must give exactly the opposite value, so results are -1, 0 or 1
        // rather than arbitrary signed numbers.
        EXPECT_EQ(zcompare(b, a), -c.expected);
        EXPECT_EQ(words(a), c.a);
        EXPECT_EQ(words(b), c.b);
    }
    // The same array is equal to itself whatever it holds.
    XINT junk;
    // A length word of -9 claims more digits than the eight-word array has, so a walk over the
    // digits would leave it.
    load(junk, {-9, 1, 2});
    EXPECT_EQ(zcompare(junk, junk), 0);
}

// Here the length words are positive. With equal lengths the top digit decides, even against an
// operand whose top digit is zero, as in the last case.
TEST_F(Core, MagnitudeComparisonDecidesOnTheLengthWordFirst) {
    const struct {
        Words a, b;
        int expected;
    } cases[] = {
        {{1, 1}, {2, 0, 1}, -1},   {{1, 1073741823}, {2, 5, 1}, -1},
        {{2, 5, 1}, {2, 4, 1}, 1}, {{2, 5, 1}, {2, 5, 1}, 0},
        {{1, 0}, {1, 0}, 0},       {{3, 0, 0, 1}, {3, 1073741823, 1073741823, 0}, 1},
    };
    for (const auto& c : cases) {
        XINT a, b;
        load(a, c.a);
        load(b, c.b);
        EXPECT_EQ(iCompareP(a, b), c.expected);
        EXPECT_EQ(iCompareP(b, a), -c.expected);
    }
}

// zhalt returns to its caller despite the wording of its message, which is why the tests can go on
// to check the results after an error.
TEST_F(Core, HaltAppendsTheReportToTheFileAndToStderr) {
    testing::internal::CaptureStderr();
    zhalt("first");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report("first"));
    // The literal pins down the exact layout of the report; the other checks build it with
    // report().
    EXPECT_EQ(error_file(), "\n *** FATAL ERROR IN XINT:ZHALT\n...first\n");

    testing::internal::CaptureStderr();
    zhalt("second\nline");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report("second\nline"));
    // The second call must add to the file and keep the first report, and a newline inside the
    // message passes through unchanged.
    EXPECT_EQ(error_file(), report("first") + report("second\nline"));
}

// The stderr report must not depend on the file: a failed open is neither fatal nor allowed to
// swallow the message.
TEST_F(Core, HaltStillWritesToStderrWhenTheFileCannotBeOpened) {
    std::filesystem::create_directory(dir_ / "XINT.ERR"); // fopen for appending fails
    testing::internal::CaptureStderr();
    zhalt("no file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report("no file"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "XINT.ERR"));
}

} // namespace
