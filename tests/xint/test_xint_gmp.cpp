// Differential test of XINT against GMP: random operands of 1 to 7 digits
// (and dividends of up to 15 digits for the reductions), rich in the digit
// values at the boundaries (0, 1, 32767, 32768, 2^30 - 1), plus every pair of
// a list of boundary values with both signs. Results are compared word for
// word, so signs, lengths and negative zero are checked as well as values.
#include "test_xint.h"
#include "xint_internal.h"

#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>

namespace {

constexpr int32_t M = 1073741823;

class Gmp : public XintTest {
  protected:
    void SetUp() override {
        XintTest::SetUp();
        mpz_inits(A, B, N, X, Y, Z, nullptr);
    }
    void TearDown() override {
        mpz_clears(A, B, N, X, Y, Z, nullptr);
        XintTest::TearDown();
    }

    int32_t digit() {
        switch (rng() % 10) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 32767;
        case 3:
            return 32768;
        case 4:
            return M;
        case 5:
            return M - 1;
        default:
            return static_cast<int32_t>(rng() & M);
        }
    }

    // A random number of n digits (top digit nonzero unless n = 1) with a
    // random sign; a one-digit zero may come out as negative zero.
    void number(int32_t* z, int n, bool may_be_negative = true) {
        for (int i = 1; i <= n; ++i) z[i] = digit();
        if (n > 1 && z[n] == 0) z[n] = 1 + static_cast<int32_t>(rng() % M);
        z[0] = may_be_negative && (rng() & 1) ? -n : n;
    }
    int length(int most = 7) { return 1 + static_cast<int>(rng() % most); }

    // Z = |A| / |B| rounded to nearest, halves to even (X, Y are scratch).
    void rounded_quotient_of_magnitudes() {
        mpz_abs(X, A);
        mpz_abs(Y, B);
        mpz_fdiv_qr(Z, X, X, Y);
        mpz_mul_2exp(X, X, 1);
        const int cmp = mpz_cmp(X, Y);
        if (cmp > 0 || (cmp == 0 && mpz_odd_p(Z))) mpz_add_ui(Z, Z, 1);
    }

    // Checks every operation on a and b (signed, normal form).
    void check_pair(const int32_t* a, const int32_t* b) {
        const bool sa = a[0] < 0, sb = b[0] < 0;
        to_mpz(A, a);
        to_mpz(B, b);
        int32_t w[16];
        const std::string where = "a=" + str(a) + " b=" + str(b);

        load(w, {}, 16);
        zadd(a, b, w);
        mpz_add(X, A, B);
        ASSERT_EQ(words(w), words_of(X, sa == sb && sa)) << "zadd " << where;

        load(w, {}, 16);
        zsub(a, b, w);
        mpz_sub(X, A, B);
        ASSERT_EQ(words(w), words_of(X, sa)) << "zsub " << where;

        load(w, {}, 16);
        zmul(a, b, w);
        mpz_mul(X, A, B);
        ASSERT_EQ(words(w), words_of(X, sa != sb)) << "zmul " << where;

        if (mpz_sgn(B) != 0) {
            XINT q, r;
            load(q, {});
            load(r, {});
            zdiv(a, b, q, r);
            mpz_mod(Y, A, B); // 0 <= Y < |B|
            mpz_sub(X, A, Y);
            mpz_divexact(X, X, B);
            ASSERT_EQ(words(q), words_of(X, sa != sb)) << "zdiv q " << where;
            ASSERT_EQ(words(r), words_of(Y)) << "zdiv r " << where;

            load(r, {});
            zmod(a, b, r);
            ASSERT_EQ(words(r), words_of(Y)) << "zmod " << where;

            // rounded quotient of the magnitudes, halves to even
            XINT pa, pb;
            zcopy(a, pa);
            zcopy(b, pb);
            pa[0] = a[0] < 0 ? -a[0] : a[0];
            pb[0] = b[0] < 0 ? -b[0] : b[0];
            rounded_quotient_of_magnitudes();
            load(q, {});
            xiDividePRQ(pa, pb, q);
            ASSERT_EQ(words(q), words_of(Z)) << "xiDividePRQ " << where;

            // the product reduced by b
            load(r, {});
            zmulmod(a, a, b, r);
            mpz_mul(X, A, A);
            mpz_mod(X, X, B);
            ASSERT_EQ(words(r), words_of(X)) << "zmulmod " << where;
        }
    }

    // Checks the division forms for a dividend of up to 15 digits in a
    // work array and a divisor b (both signed, normal form): zmod always,
    // zdiv and the rounded quotient when the quotient fits an XINT, and
    // zmulmod of the dividend times one when the dividend fits one.
    void check_division(const int32_t* a, const int32_t* b) {
        to_mpz(A, a);
        to_mpz(B, b);
        if (mpz_sgn(B) == 0) return;
        const bool sa = a[0] < 0, sb = b[0] < 0;
        const std::string where = "a=" + str(a) + " b=" + str(b);
        XINT q, r;
        mpz_mod(Y, A, B);
        load(r, {});
        zmod(a, b, r);
        ASSERT_EQ(words(r), words_of(Y)) << "zmod " << where;

        mpz_sub(X, A, Y);
        mpz_divexact(X, X, B);
        if (mpz_sizeinbase(X, 2) <= 210) {
            load(q, {});
            load(r, {});
            zdiv(a, b, q, r);
            ASSERT_EQ(words(q), words_of(X, sa != sb)) << "zdiv q " << where;
            ASSERT_EQ(words(r), words_of(Y)) << "zdiv r " << where;
        }

        int32_t pa[16];
        XINT pb;
        copy_words(a, pa);
        copy_words(b, pb);
        pa[0] = a[0] < 0 ? -a[0] : a[0];
        pb[0] = b[0] < 0 ? -b[0] : b[0];
        rounded_quotient_of_magnitudes();
        if (mpz_sizeinbase(Z, 2) <= 210) {
            load(q, {});
            xiDividePRQ(pa, pb, q);
            ASSERT_EQ(words(q), words_of(Z)) << "xiDividePRQ " << where;
        }

        if (pa[0] <= 7) {
            XINT x;
            copy_words(a, x);
            load(r, {});
            zmulmod(x, XI_1, b, r);
            mpz_mod(X, A, B);
            ASSERT_EQ(words(r), words_of(X)) << "zmulmod " << where;
        }
    }

    static void copy_words(const int32_t* src, int32_t* dst) {
        const int n = src[0] < 0 ? -src[0] : src[0];
        for (int i = 0; i <= n; ++i) dst[i] = src[i];
    }

    void check_text(const int32_t* z) {
        char text[80];
        const int n = z_to_string(z, text);
        to_mpz(X, z);
        char digits[80];
        mpz_get_str(digits, 10, X);
        const std::string expected = z[0] < 0 && mpz_sgn(X) == 0 ? "-0" : digits;
        ASSERT_EQ(std::string(text), expected) << str(z);
        ASSERT_EQ(n, static_cast<int>(expected.size()));
        XINT back;
        load(back, {});
        z_string_to_z(text, back);
        ASSERT_EQ(words(back), words(z)) << text;
    }

    static std::string str(const int32_t* z) {
        std::string s = "{";
        for (int32_t w : words(z)) s += std::to_string(w) + ",";
        return s + "}";
    }

    std::mt19937_64 rng{20240611};
    mpz_t A, B, N, X, Y, Z;
};

TEST_F(Gmp, RandomOperands) {
    for (int iter = 0; iter < 20000; ++iter) {
        XINT a, b;
        load(a, {});
        load(b, {});
        number(a, length());
        number(b, length());
        check_pair(a, b);
        if (HasFatalFailure()) return;
        check_text(a);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(error_file(), ""); // no report for any valid operand
}

TEST_F(Gmp, BoundaryValues) {
    const char* const values[] = {
        "0",
        "1",
        "2",
        "10",
        "32767",
        "32768",
        "65535",
        "1073741823",
        "1073741824",
        "1073741825",
        "1152921504606846975", // 2^60 - 1
        "1152921504606846976",
        "1237940039285380274899124224", // 2^90
        "1000000000000000000000000000000",
        "1645504557321206042154969182557350504982735865633579863348609023", // 2^210 - 1
        "822752278660603021077484591278675252491367932816789931674304512",  // 2^209
        "822752278660603021077484591278675252491367932816789931674304513",
        "1532495540865888858358347027150309183618739122183602176", // 2^180
    };
    std::vector<Words> numbers;
    for (const char* v : values) {
        XINT z;
        z_string_to_z(v, z);
        numbers.push_back(words(z));
        std::string neg = std::string("-") + v;
        z_string_to_z(neg.c_str(), z);
        numbers.push_back(words(z));
    }
    for (const Words& x : numbers)
        for (const Words& y : numbers) {
            XINT a, b;
            load(a, x);
            load(b, y);
            check_pair(a, b);
            if (HasFatalFailure()) return;
        }
    for (const Words& x : numbers) {
        XINT a;
        load(a, x);
        check_text(a);
    }
}

// Reductions of double-length dividends (products of two XINTs, up to 15
// digits) by moduli of every length.
TEST_F(Gmp, LongDividends) {
    for (int iter = 0; iter < 5000; ++iter) {
        int32_t a[16];
        XINT n, r;
        load(a, {}, 16);
        load(n, {});
        for (int i = 1; i <= 15; ++i) a[i] = digit();
        const int m = 8 + static_cast<int>(rng() % 8);
        if (a[m] == 0) a[m] = 1;
        a[0] = rng() & 1 ? -m : m;
        number(n, length());
        if (n[0] == 1 || n[0] == -1) n[1] |= 1; // nonzero
        to_mpz(A, a);
        to_mpz(N, n);
        zmod(a, n, r);
        mpz_mod(X, A, N);
        ASSERT_EQ(words(r), words_of(X)) << "zmod " << str(a) << " " << str(n);

        XINT x, y;
        number(x, length());
        number(y, length());
        zmulmod(x, y, n, r);
        to_mpz(A, x);
        to_mpz(B, y);
        mpz_mul(X, A, B);
        mpz_mod(X, X, N);
        ASSERT_EQ(words(r), words_of(X)) << "zmulmod " << str(x) << " " << str(y) << " " << str(n);
    }
}

TEST_F(Gmp, Powers) {
    for (int iter = 0; iter < 3000; ++iter) {
        XINT base, r;
        number(base, length(3));
        const uint32_t e = static_cast<uint32_t>(rng() % 70);
        to_mpz(A, base);
        mpz_pow_ui(X, A, e);
        if (mpz_sizeinbase(X, 2) > 210) continue; // does not fit an XINT
        load(r, {});
        xiPower(base, e, r);
        ASSERT_EQ(words(r), words_of(X, base[0] < 0 && (e & 1))) << str(base) << "^" << e;
    }
}

// Dividends just below a multiple of the divisor, a = q b + (b - 1 - s) for
// small s: the divisor's dropped digits then make the first estimate of a
// quotient digit one too large, and the long division must add b back.
TEST_F(Gmp, NearMultiples) {
    for (int iter = 0; iter < 5000; ++iter) {
        XINT b, qq;
        const int nb = length();
        number(b, nb, false);
        if (nb == 1) b[1] |= 1 << 16;                          // above 32767
        if (rng() & 1) b[1] = static_cast<int32_t>(rng() % 3); // tiny low digit
        number(qq, 1 + static_cast<int>(rng() % (8 - nb)), false);
        to_mpz(B, b);
        to_mpz(Z, qq);
        mpz_mul(A, Z, B);
        mpz_add(A, A, B);
        mpz_sub_ui(A, A, 1 + rng() % 3);
        if (mpz_sizeinbase(A, 2) > 210 || mpz_sgn(A) < 0) continue;
        XINT a;
        from_mpz(a, A);
        if (rng() & 1) a[0] = -a[0];
        check_pair(a, b);
        if (HasFatalFailure()) return;
    }
}

// Divisors whose digits below the top one are all 2^30 - 1 and dividends
// a = q b + b - 1 - s whose quotient has its lower digits all 2^30 - 1: then
// every partial remainder is just below b, every window is just below a
// multiple of b, and the top digits of divisor and window put the quotient
// digit's estimate one too high at every position, so that each position
// adds b back (the estimate itself reaches 2^30). Exact multiples (s = b - 1)
// and remainders just above a multiple take the one-digit divisors' steps
// through their correction. Divisor tops from 1 to 2^30 - 1 cover the
// normalising shift's extremes.
TEST_F(Gmp, CorrectionAtEveryPosition) {
    for (int iter = 0; iter < 6000; ++iter) {
        const int nb = 1 + iter % 7;
        XINT b;
        for (int i = 1; i < nb; ++i) b[i] = M;
        const int32_t tops[] = {1, 2, 3, 1000, 32767, 32768, 1 << 29, M};
        b[nb] = iter % 3 ? tops[rng() % 8] : 1 + static_cast<int32_t>(rng() % M);
        if (nb == 1 && iter % 2) b[1] = 1 << (rng() % 30); // powers of two
        b[0] = nb;
        to_mpz(B, b);
        mpz_set_ui(Z, 1 + rng() % M);
        const int qd = static_cast<int>(rng() % (16 - nb));
        for (int i = 0; i < qd; ++i) {
            mpz_mul_2exp(Z, Z, 30);
            mpz_add_ui(Z, Z, M);
        }
        mpz_mul(N, Z, B);
        switch (rng() % 4) {
        case 0: // exact multiple
            break;
        case 1: // just above
            mpz_add_ui(N, N, rng() % 3);
            break;
        default: // just below the next multiple
            mpz_add(N, N, B);
            mpz_sub_ui(N, N, 1 + rng() % 3);
        }
        if (mpz_sizeinbase(N, 2) > 450 || mpz_sgn(N) < 0) continue;
        int32_t a[16];
        load(a, {}, 16);
        from_mpz(a, N);
        if (rng() & 1) a[0] = -a[0];
        if (rng() & 1) b[0] = -b[0];
        check_division(a, b);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(error_file(), "");
}

// Every bit length of the divisor's top digit (the normalising shift 0 .. 29)
// with every divisor length, against dividends of every length up to 15.
TEST_F(Gmp, EveryDivisorShift) {
    for (int nb = 1; nb <= 7; ++nb)
        for (int bits = 1; bits <= 30; ++bits)
            for (int iter = 0; iter < 40; ++iter) {
                XINT b;
                number(b, nb);
                b[nb] = static_cast<int32_t>(rng() & ((1u << bits) - 1)) | 1 << (bits - 1);
                int32_t a[16];
                load(a, {}, 16);
                const int m = 1 + static_cast<int>(rng() % 15);
                for (int i = 1; i <= m; ++i) a[i] = digit();
                if (m > 1 && a[m] == 0) a[m] = 1;
                a[0] = rng() & 1 ? -m : m;
                check_division(a, b);
                if (HasFatalFailure()) return;
            }
    EXPECT_EQ(error_file(), "");
}

// Divisors of 8 to 15 digits (in work arrays, beyond an XINT) take the
// division's loop form; its quotient and remainder against GMP, also for
// near-multiples.
TEST_F(Gmp, DivisorsBeyondAnXint) {
    for (int iter = 0; iter < 3000; ++iter) {
        int32_t a[16], b[16], q[16], r[16];
        load(b, {}, 16);
        const int nb = 8 + static_cast<int>(rng() % 8);
        for (int i = 1; i <= nb; ++i) b[i] = iter % 2 && i < nb ? M : digit();
        if (b[nb] == 0) b[nb] = 1 + static_cast<int32_t>(rng() % M);
        b[0] = nb;
        to_mpz(B, b);
        if (iter % 2) { // just below a multiple, quotient digits 2^30 - 1
            mpz_set_ui(Z, 1 + rng() % M);
            for (int i = static_cast<int>(rng() % (16 - nb)); i > 0; --i) {
                mpz_mul_2exp(Z, Z, 30);
                mpz_add_ui(Z, Z, M);
            }
            mpz_addmul(B, Z, B);
            mpz_sub_ui(A, B, 1);
            to_mpz(B, b);
        } else {
            int32_t w[16];
            const int m = 1 + static_cast<int>(rng() % 15);
            for (int i = 1; i <= m; ++i) w[i] = digit();
            if (m > 1 && w[m] == 0) w[m] = 1;
            w[0] = m;
            to_mpz(A, w);
        }
        if (mpz_sizeinbase(A, 2) > 450) continue;
        load(a, {}, 16);
        from_mpz(a, A);
        load(q, {}, 16);
        load(r, {}, 16);
        xint::divide_mag(a, b + 1, nb, q, r);
        mpz_tdiv_qr(X, Y, A, B);
        ASSERT_EQ(words(q), words_of(X)) << str(a) << " / " << str(b);
        ASSERT_EQ(words(r), words_of(Y)) << str(a) << " / " << str(b);
    }
}

TEST_F(Gmp, MachineNumbers) {
    mpfr_t f;
    mpfr_init2(f, 320);
    for (int iter = 0; iter < 5000; ++iter) {
        XINT z;
        const uint64_t u = rng() >> (rng() % 64);
        const int64_t s = static_cast<int64_t>(rng()) >> (rng() % 64);
        z_ull_to_z(u, z);
        mpz_set_ui(X, static_cast<unsigned long>(u));
        ASSERT_EQ(words(z), words_of(X)) << u;
        z_ll_to_z(s, z);
        mpz_set_si(X, static_cast<long>(s));
        ASSERT_EQ(words(z), words_of(X)) << s;

        // a long double of 64 random bits scaled to below 2^210, rounded
        // half up: floor(x + 1/2) exactly
        const long double x = std::ldexp(static_cast<long double>(rng() | 1ull << 63),
                                         static_cast<int>(rng() % 210) - 70) *
                              (rng() & 1 ? -1 : 1);
        mpfr_set_ld(f, x, MPFR_RNDN);
        mpfr_add_d(f, f, 0.5, MPFR_RNDN);
        mpfr_get_z(X, f, MPFR_RNDD);
        load(z, {});
        z_ld_to_z(x, z);
        ASSERT_EQ(words(z), words_of(X)) << static_cast<double>(x);
    }
    mpfr_clear(f);
    EXPECT_EQ(error_file(), "");
}

} // namespace
