// XINT division and reduction: short division by a one-digit divisor, schoolbook
// long division with a long-double quotient-digit estimate, and the signed,
// rounded and modular forms built on them.
//
// Every form divides into work arrays of its own frame and copies the
// normalised results out at the end, so the long division's m - n + 1
// quotient words and the rounded quotient's doubled remainder never touch
// the caller's arrays beyond the value they receive.
#include "xint.h"
#include "xint_internal.h"

namespace xint {

namespace {

// Short division of m digits by 1 <= d <= 32767, from the top digit down,
// in 32-bit arithmetic. With 2^30 = rq d + rr, a step on the running carry
// c < d and the digit a is
//     c 2^30 + a = d (c rq) + v,   v = c rr + a,
// so the quotient digit is c rq + v div d and the new carry v mod d; since
// c, rr < d <= 32767, v stays below 2^31. q may be a.
int32_t short_div(const int32_t* a, int m, int32_t d, int32_t* q) {
    const int32_t rq = RADIX / d, rr = RADIX % d;
    int32_t carry = 0;
    for (int i = m - 1; i >= 0; --i) {
        const int32_t v = carry * rr + a[i];
        q[i] = carry * rq + v / d;
        carry = v % d;
    }
    return carry;
}

// The same for a one-digit divisor above 32767, in 64-bit arithmetic: the
// carry c < d and a digit form c 2^30 + a < 2^60, divided by d in one step.
// This gives the long division's result for such divisors at the cost of
// one integer division per digit instead of a long-double estimate and a
// correction.
int32_t wide_short_div(const int32_t* a, int m, int32_t d, int32_t* q) {
    const uint64_t dd = static_cast<uint32_t>(d);
    uint64_t carry = 0;
    for (int i = m - 1; i >= 0; --i) {
        const uint64_t v = carry << 30 | static_cast<uint32_t>(a[i]);
        q[i] = static_cast<int32_t>(v / dd);
        carry = v % dd;
    }
    return static_cast<int32_t>(carry);
}

// Nearest integer of 0 <= x < 2^31 by the processor's rounding to nearest,
// with no change of the control word (a truncating conversion would switch
// the rounding mode twice per quotient digit).
inline int32_t nearest(long double x) {
    int32_t r;
    asm("fistpl %0" : "=m"(r) : "t"(x) : "st");
    return r;
}

// Schoolbook long division of A (m digits) by B (n >= 2 digits, top digit
// nonzero), base 2^30. The running remainder W holds A with one zero word on
// top; for each quotient position j (top first) the window W(j) .. W(j + n)
// is below 2^30 B, so its quotient digit is below 2^30.
//
// Estimate: with the divisor's top three digits D (B(n) at 2^60) and the
// window's top three words E (W(j + n) at 2^60), the digit is at most
// (E + 1) 2^30 / D, since the words below only add less than one unit of E
// and the divisor's dropped digits only make it larger. So is
//     x = fudge / D * (E + 1),   fudge = 2^30 (1 + 3 eps):
// x takes five roundings of at most eps / 2 each (one in D, the quotient,
// the three terms of E + 1 scaled by the quotient and their sum), which the
// factor 1 + 3 eps outweighs. As the bounds for the digit differ by about
// (q + 2^30) / D <= 2^-29 (D >= 2^60 for two or more divisor digits), x
// lies just above the true digit's range: the digit is floor(x) unless x is
// within 2^-29 above an integer.
// The estimate q = floor(x + 2^-16), formed as the nearest integer of
// x - 1/2 + 2^-16, is therefore never below the true digit and seldom above
// it; a q one too large leaves W(j + n) negative after the subtraction of
// q B, and B is added back until it is not.
//
// W and Q are 0-based digit arrays; W has max(m, n) + 1 words, Q k + 1.
void long_div(int32_t* W, int m, const int32_t* B, int n, int32_t* Q) {
    long double D = static_cast<long double>(B[n - 1]) * ldRadixDiv;
    if (n > 1) D += B[n - 2];
    D *= ldRadixDiv;
    if (n > 2) D += B[n - 3];
    const long double inv = ldFudgeDiv / D;
    // The weights of the window's top words times inv: powers of two, exact.
    const long double c1 = inv * ldRadixDiv, c2 = c1 * ldRadixDiv;
    const long double bias = 0x1p-16L - 0.5L;

    for (int j = m - n; j >= 0; --j) {
        const int t = j + n;
        const int32_t low = t >= 2 ? W[t - 2] : 0;
        const long double x = (c2 * W[t] + c1 * W[t - 1]) + (inv * (low + 1) + bias);
        int32_t q = nearest(x);

        if (q > 0) {
            // W(j .. t) -= q B. The products are independent of each other;
            // the signed carry c (at most 0) takes the borrow of each word
            // and the high part of each product to the next.
            int64_t c = 0;
            for (int i = 0; i < n; ++i) {
                const uint64_t p = static_cast<uint64_t>(q) * static_cast<uint32_t>(B[i]);
                const int64_t s = W[j + i] - static_cast<int64_t>(p & MASK) + c;
                W[j + i] = static_cast<int32_t>(s & MASK);
                c = (s >> 30) - static_cast<int64_t>(p >> 30);
            }
            W[t] = static_cast<int32_t>(W[t] + c);
        }
        while (W[t] < 0) {
            --q;
            int32_t carry = 0;
            for (int i = 0; i < n; ++i) {
                const int32_t s = W[j + i] + B[i] + carry;
                W[j + i] = s & MASK;
                carry = s >> 30;
            }
            W[t] += carry;
        }
        Q[j] = q;
    }
}

} // namespace

bool is_zero(const int32_t* z) {
    const int n = normal_length(z + 1, ndigits(z));
    return n == 0 || (n == 1 && z[1] == 0);
}

const int32_t kOne[2] = {1, 1};

void divide_mag(const int32_t* a, const int32_t* b, int32_t* q, int32_t* r) {
    static const int32_t kZero[2] = {1, 0};
    if (a[0] == 0) a = kZero; // a length word of 0 reads as zero
    const int m = ndigits(a);
    const int n = normal_length(b + 1, ndigits(b));
    const int32_t* B = b + 1;

    if (n == 1) {
        Wide scratch;
        const int32_t rem = zsdiv(a, B[0], q ? q : scratch);
        if (r) {
            r[0] = 1;
            r[1] = rem;
        }
        return;
    }

    const int top = m > n ? m : n;
    int32_t W[kLongDigits + 2];
    int32_t Q[kLongDigits + 1];
    for (int i = 0; i < m; ++i) W[i] = a[i + 1];
    for (int i = m; i <= top; ++i) W[i] = 0;
    const int k = m - n;
    if (k >= 0) long_div(W, m, B, n, Q);

    if (q) {
        if (k < 0) {
            q[0] = 1;
            q[1] = 0;
        } else {
            const int len = normal_length(Q, k + 1);
            for (int i = 0; i < len; ++i) q[i + 1] = Q[i];
            q[0] = len;
        }
    }
    if (r) {
        const int len = normal_length(W, n);
        for (int i = 0; i < len; ++i) r[i + 1] = W[i];
        r[0] = len;
    }
}

int32_t zsdiv(const int32_t* a, int32_t d, int32_t* q) {
    if (d <= 0 || d > MASK) {
        set_zero(q);
        return 0;
    }
    if (a[0] == 0) { // a length word of 0 reads as zero
        set_zero(q);
        return 0;
    }
    const int m = ndigits(a);
    const int32_t rem =
        d <= kShortMax ? short_div(a + 1, m, d, q + 1) : wide_short_div(a + 1, m, d, q + 1);
    q[0] = normal_length(q + 1, m);
    return rem;
}

} // namespace xint

using namespace xint;

namespace {

// Copies a work value (XINT layout, sign on the length word) into an XINT.
void put(const int32_t* w, int32_t* z) {
    copy_number(w, z);
}

// |b| - r for 0 <= r <= |b|, as a non-negative work value.
void complement(const int32_t* b, Wide r) {
    Wide t;
    t[0] = sub_mag(b + 1, normal_length(b + 1, ndigits(b)), r + 1, r[0], t + 1);
    copy_number(t, r);
}

} // namespace

void zdiv(const int32_t* a, const int32_t* b, XINT q, XINT r) {
    if (is_zero(b)) {
        zhalt("Attempted divide by zero in zdiv.");
        set_zero(q);
        set_zero(r);
        return;
    }
    const bool sa = negative(a), sb = negative(b);
    Wide Q, R;
    divide_mag(a, b, Q, R);
    // Euclidean: a negative dividend with a remainder takes the next quotient
    // away from zero and the complementary remainder.
    if (sa && ztest(R)) {
        Q[0] = add_mag(Q + 1, Q[0], kOne + 1, 1, Q + 1);
        complement(b, R);
    }
    if (sa != sb) Q[0] = -Q[0];
    put(Q, q);
    put(R, r);
}

void xiDividePRQ(const int32_t* a, const int32_t* b, XINT q) {
    if (is_zero(b)) {
        set_zero(q);
        return;
    }
    Wide Q, R, T;
    divide_mag(a, b, Q, R);
    // Compare the doubled remainder with b: above rounds up, equal rounds to
    // the even neighbour. 2R may need one digit more than b.
    T[0] = add_mag(R + 1, R[0], R + 1, R[0], T + 1);
    const int cmp = compare_mag(T + 1, T[0], b + 1, normal_length(b + 1, ndigits(b)));
    if (cmp > 0 || (cmp == 0 && (Q[1] & 1))) Q[0] = add_mag(Q + 1, Q[0], kOne + 1, 1, Q + 1);
    put(Q, q);
}

void zmod(const int32_t* a, const int32_t* b, XINT r) {
    if (is_zero(b)) {
        set_zero(r);
        return;
    }
    const int nb = normal_length(b + 1, ndigits(b));
    Wide R;
    divide_mag(a, b, nullptr, R);
    if (negative(a)) complement(b, R); // also for R = 0, which gives |b|
    const bool shared = r == b;
    if (shared || compare_mag(R + 1, R[0], b + 1, nb) == 0) set_zero(R);
    if (shared || compare_mag(b + 1, nb, R + 1, R[0]) <= 0) zhalt("Residue >= modulus in zmod.");
    put(R, r);
}

void zmulmod(const int32_t* a, const int32_t* b, const int32_t* n, XINT r) {
    Wide p;
    zmul(a, b, p);
    zmod(p, n, r);
}
