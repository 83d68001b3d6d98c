// XINT addition, subtraction, multiplication and power: exact result words
// (signs, lengths, negative zero), the sharing of arrays the operations
// allow, and results that fill an XINT exactly.
#include "test_xint.h"

#include <memory>

namespace {

using AddMul = XintTest;

constexpr int32_t M = 1073741823; // largest digit

TEST_F(AddMul, Add) {
    run_table("zadd", zadd,
              {
                  {{1, M}, {1, 1}, {2, 0, 1}},
                  {{-1, 5}, {1, 3}, {-1, 2}},
                  {{1, 5}, {-1, 5}, {1, 0}}, // never negative zero
                  {{-1, 5}, {1, 5}, {1, 0}},
                  {{-1, 5}, {-1, 3}, {-1, 8}},
                  {{-1, 0}, {-1, 0}, {-1, 0}}, // two negative zeros keep the sign
                  {{-1, 0}, {1, 0}, {1, 0}},
                  {{1, 3}, {-1, 5}, {-1, 2}},
                  {{2, 0, 1}, {-1, 1}, {1, M}},
                  {{-2, 0, 1}, {1, 1}, {-1, M}},
                  {{3, M, M, M}, {1, 1}, {4, 0, 0, 0, 1}},
                  {{1, 1}, {3, M, M, M}, {4, 0, 0, 0, 1}},
                  {{-6, M, M, M, M, M, M}, {-1, 1}, {-7, 0, 0, 0, 0, 0, 0, 1}},
                  {{3, 0, 0, 1}, {-3, 1, 0, 1}, {-1, 1}},
              });
    run_table("xiAddP", xiAddP,
              {
                  {{1, M}, {1, 1}, {2, 0, 1}},
                  {{2, 5, 7}, {1, 1}, {2, 6, 7}},
                  {{1, 0}, {1, 0}, {1, 0}},
                  {{6, M, M, M, M, M, M}, {6, 1, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0, 1}},
              });
}

TEST_F(AddMul, Subtract) {
    run_table("zsub", zsub,
              {
                  {{1, 3}, {1, 5}, {-1, 2}},
                  {{-1, 5}, {-1, 5}, {-1, 0}}, // equal negatives give negative zero
                  {{1, 5}, {1, 5}, {1, 0}},
                  {{-1, 5}, {1, 3}, {-1, 8}},
                  {{1, 5}, {-1, 3}, {1, 8}},
                  {{-1, 3}, {-1, 5}, {1, 2}},
                  {{-1, 5}, {-1, 3}, {-1, 2}},
                  {{2, 0, 1}, {1, 1}, {1, M}}, // the length falls from 2 to 1
                  {{1, 1}, {2, 0, 1}, {-1, M}},
                  {{4, 0, 0, 0, 1}, {1, 1}, {3, M, M, M}},
                  {{1, M}, {-1, 1}, {2, 0, 1}},
                  {{-1, 0}, {1, 0}, {-1, 0}},
                  {{1, 0}, {-1, 0}, {1, 0}},
              });
    run_table("xiSubtractP", xiSubtractP,
              {
                  {{2, 0, 1}, {1, 1}, {1, M}},
                  {{3, 4, 5, 6}, {3, 4, 5, 6}, {1, 0}},
                  {{3, 0, 0, 1}, {1, 1}, {2, M, M}},
                  {{1, 9}, {1, 0}, {1, 9}},
              });
}

TEST_F(AddMul, Multiply) {
    run_table("zmul", zmul,
              {
                  {{1, M}, {1, M}, {2, 1, M - 1}},
                  {{1, 0}, {-1, 7}, {-1, 0}}, // a zero and a negative factor: -0
                  {{-1, 7}, {1, 0}, {-1, 0}},
                  {{-1, 3}, {-1, 4}, {1, 12}},
                  {{-1, 3}, {1, 4}, {-1, 12}},
                  {{1, 1}, {2, 0, 1}, {2, 0, 1}},
                  {{2, 0, 1}, {2, 0, 1}, {3, 0, 0, 1}},
                  {{3, M, M, M}, {4, M, M, M, M}, {7, 1, 0, 0, M, M - 1, M, M}},
                  {{-1, 2}, {6, 0, 0, 0, 0, 0, 1 << 29}, {-7, 0, 0, 0, 0, 0, 0, 1}},
              });
    run_table("xiMultP", xiMultP,
              {
                  {{1, M}, {1, M}, {2, 1, M - 1}},
                  {{2, 1, 1}, {1, 0}, {1, 0}},
                  {{2, 5, 7}, {2, 3, 2}, {3, 15, 31, 14}},
              });
}

// Results written into the operands: the allowed sharing of arrays.
TEST_F(AddMul, SharedArrays) {
    XINT z;
    load(z, {2, 5, 1 << 29});
    zadd(z, z, z); // doubles: carry out of the top digit
    EXPECT_EQ(words(z), (Words{3, 10, 0, 1}));

    load(z, {-2, 5, 3});
    zsub(z, z, z);
    EXPECT_EQ(words(z), (Words{-1, 0})); // negative zero from a negative value
    load(z, {2, 5, 3});
    zsub(z, z, z);
    EXPECT_EQ(words(z), (Words{1, 0}));

    XINT a, b;
    load(a, {1, 10});
    load(b, {-2, 0, 1});
    zadd(a, b, a);
    EXPECT_EQ(words(a), (Words{-1, M - 9}));
    load(a, {1, 10});
    zsub(a, b, b);
    EXPECT_EQ(words(b), (Words{2, 10, 1}));
    load(a, {3, 1, 2, 3});
    load(b, {1, 5});
    zsub(a, b, b); // the shorter operand is the result
    EXPECT_EQ(words(b), (Words{3, M - 3, 1, 3}));

    load(z, {2, M, 7});
    xiAddP(z, z, z);
    EXPECT_EQ(words(z), (Words{2, M - 1, 15}));
    load(z, {2, M, 7});
    xiSubtractP(z, z, z);
    EXPECT_EQ(words(z), (Words{1, 0}));

    load(z, {2, 0, 3});
    xiMultP(z, z, z); // squares the value
    EXPECT_EQ(words(z), (Words{3, 0, 0, 9}));
    load(a, {1, 6});
    load(b, {2, 1, 1});
    xiMultP(a, b, b);
    EXPECT_EQ(words(b), (Words{2, 6, 6}));

    load(a, {-1, 6});
    load(b, {-2, 1, 1});
    XINT c;
    zmul(a, a, c); // a and b may be one array
    EXPECT_EQ(words(c), (Words{1, 36}));
}

TEST_F(AddMul, Power) {
    const struct {
        Words base;
        uint32_t e;
        Words expected;
    } cases[] = {
        {{1, 0}, 0, {1, 1}}, // 0^0 is 1
        {{-1, 2}, 0, {1, 1}},
        {{1, 0}, 3, {1, 0}},
        {{-1, 2}, 3, {-1, 8}},
        {{-1, 2}, 4, {1, 16}},
        {{2, 0, 1}, 2, {3, 0, 0, 1}},
        {{1, 2}, 209, {7, 0, 0, 0, 0, 0, 0, 1 << 29}},
        {{1, 3}, 1, {1, 3}},
        {{1, 1}, 0xFFFFFFFFu, {1, 1}},
        {{-1, 1}, 0xFFFFFFFFu, {-1, 1}},
        // 2^100 squared fills 7 digits; the running power is not squared again
        {{4, 0, 0, 0, 1 << 10}, 2, {7, 0, 0, 0, 0, 0, 0, 1 << 20}},
        {{3, 0, 0, 1 << 9}, 3, {7, 0, 0, 0, 0, 0, 0, 1 << 27}},
        {{3, 0, 0, 1 << 10}, 2, {5, 0, 0, 0, 0, 1 << 20}},
    };
    for (const auto& c : cases) {
        XINT base, r;
        load(base, c.base);
        load(r, {});
        xiPower(base, c.e, r);
        EXPECT_EQ(words(r), c.expected) << c.base[1] << "^" << c.e;
        EXPECT_EQ(words(base), c.base);
    }
}

// A product whose digit counts add up to 8 while its value has 7 digits is
// written into an XINT of exactly eight words (the sanitizer sees any word
// beyond them).
TEST_F(AddMul, ProductThatFillsAnXintExactly) {
    auto a = std::make_unique<int32_t[]>(8);
    auto b = std::make_unique<int32_t[]>(8);
    auto c = std::make_unique<int32_t[]>(8);
    load(a.get(), {2, 0, 1});                    // 2^30
    load(b.get(), {-6, 0, 0, 0, 0, 0, 1 << 29}); // -2^179
    zmul(a.get(), b.get(), c.get());
    EXPECT_EQ(words(c.get()), (Words{-7, 0, 0, 0, 0, 0, 0, 1 << 29}));
    xiMultP(a.get(), a.get(), c.get());
    EXPECT_EQ(words(c.get()), (Words{3, 0, 0, 1}));
}

// Sums and differences with seven digits fill the destination's eight
// words exactly; guard words after them must survive (the operations may
// only write the XINT they are given), also when the destination is an
// operand.
TEST_F(AddMul, SevenDigitResultsWriteNoWordBeyondTheXint) {
    const Words six_max = {6, M, M, M, M, M, M};
    const Words seven = {7, 1, 2, 3, 4, 5, 6, 7};
    const struct {
        const char* name;
        void (*op)(const int32_t*, const int32_t*, XINT);
        Words a, b, expected;
    } cases[] = {
        {"zadd", zadd, six_max, {1, 1}, {7, 0, 0, 0, 0, 0, 0, 1}},
        {"zadd", zadd, {-6, M, M, M, M, M, M}, {-1, 1}, {-7, 0, 0, 0, 0, 0, 0, 1}},
        {"zadd", zadd, seven, {1, 9}, {7, 10, 2, 3, 4, 5, 6, 7}},
        {"zadd", zadd, seven, {-7, 1, 2, 3, 4, 5, 6, 6}, {7, 0, 0, 0, 0, 0, 0, 1}},
        {"zsub", zsub, seven, {1, 2}, {7, M, 1, 3, 4, 5, 6, 7}},
        {"zsub", zsub, {-6, M, M, M, M, M, M}, {1, 1}, {-7, 0, 0, 0, 0, 0, 0, 1}},
        {"zsub", zsub, seven, {-7, 1, 2, 3, 4, 5, 6, 7}, {7, 2, 4, 6, 8, 10, 12, 14}},
        {"xiAddP", xiAddP, six_max, {6, 1, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0, 1}},
        {"xiAddP", xiAddP, {1, 1}, seven, {7, 2, 2, 3, 4, 5, 6, 7}},
        {"xiSubtractP", xiSubtractP, seven, {1, 1}, {7, 0, 2, 3, 4, 5, 6, 7}},
        {"xiSubtractP", xiSubtractP, seven, {1, 2}, {7, M, 1, 3, 4, 5, 6, 7}},
    };
    constexpr int kGuards = 4;
    for (const auto& c : cases) {
        for (int shared = 0; shared < 2; ++shared) {
            int32_t a[8 + kGuards], b[8 + kGuards], r[8 + kGuards];
            load(a, c.a, 8 + kGuards);
            load(b, c.b, 8 + kGuards);
            load(r, {}, 8 + kGuards);
            int32_t* dest = shared ? a : r; // the result over the first operand
            c.op(a, b, dest);
            EXPECT_EQ(words(dest), c.expected) << c.name << (shared ? " into a" : "");
            for (const int32_t* z : {a, b, r})
                for (int i = 8; i < 8 + kGuards; ++i)
                    EXPECT_EQ(z[i], kJunk) << c.name << ": word " << i << " written";
        }
    }
}

// A full double-length product goes into a 16-word work array.
TEST_F(AddMul, ProductIntoAWorkArray) {
    XINT a;
    int32_t w[16];
    load(a, {7, M, M, M, M, M, M, M});
    load(w, {}, 16);
    zmul(a, a, w); // (2^210 - 1)^2 = 2^420 - 2^211 + 1
    EXPECT_EQ(words(w), (Words{14, 1, 0, 0, 0, 0, 0, 0, M - 1, M, M, M, M, M, M}));
}

} // namespace
