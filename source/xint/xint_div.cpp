// XINT division and reduction: division by one digit, schoolbook long
// division with an integer quotient-digit estimate, and the signed, rounded
// and modular forms built on them.
//
// Every form divides into work arrays of its own frame and copies the
// normalised results out at the end, so the long division's m - n + 1
// quotient words and the rounded quotient's doubled remainder never touch
// the caller's arrays beyond the value they receive.
#include "xint.h"
#include "xint_internal.h"

namespace xint {

namespace {

using u128 = unsigned __int128;

inline uint64_t mulhi(uint64_t x, uint64_t y) {
    return static_cast<uint64_t>(static_cast<u128>(x) * y >> 64);
}

// floor((hi 2^64 + lo) / d) for hi < d, so that the quotient fits in 64
// bits: one processor instruction where there is one (the 128-bit division
// of the library tests for the general case first).
inline uint64_t div128(uint64_t hi, uint64_t lo, uint64_t d) {
#if defined(__x86_64__)
    uint64_t q, r;
    asm("divq %[d]" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
    return q;
#else
    return static_cast<uint64_t>((static_cast<u128>(hi) << 64 | lo) / d);
#endif
}

// Division of m digits by one digit 1 <= d <= 2^30 - 1, from the top down,
// two digits per step; q may be a (both digits of a step are read before
// they are written). With the running remainder r < d, the step's two digits
// P < 2^60 and 2^60 = d Q + R,
//     r 2^60 + P = d (r Q) + v,   v = r R + P < 2^61,
// so the step's 60-bit quotient is r Q + v div d and the new remainder
// v mod d. v div d comes from the reciprocal inv = floor((2^64 - 1) / d),
// which is at least 2^64 / d - 1: mulhi(v, inv) lies less than
// v / 2^64 < 1/8 below v / d, so it is the quotient or one less, and one
// comparison of v - d mulhi(v, inv) with d settles which. From one step to
// the next this takes two multiplications, a subtraction and a conditional
// move, less than a hardware division per digit. A dividend of one or two
// digits is below 2^60 and takes a single 64-bit division.
int32_t digit_div(const int32_t* a, int m, int32_t divisor, int32_t* q) {
    const uint64_t d = static_cast<uint32_t>(divisor);
    if (m <= 2) {
        const uint64_t v = m == 2 ? pair(a, 0) : static_cast<uint32_t>(a[0]);
        const uint64_t w = v / d;
        q[0] = static_cast<int32_t>(w & MASK);
        if (m == 2) q[1] = static_cast<int32_t>(w >> 30);
        return static_cast<int32_t>(v - w * d);
    }
    const uint64_t inv = ~uint64_t{0} / d;
    // floor(inv / 16) is floor(2^60 / d) or one less.
    uint64_t Q = inv >> 4;
    uint64_t R = (uint64_t{1} << 60) - Q * d;
    if (R >= d) {
        R -= d;
        ++Q;
    }
    // v div d and v mod d for v < 2^61.
    const auto step = [d, inv](uint64_t v, uint64_t& rem) {
        uint64_t w = mulhi(v, inv);
        rem = v - w * d;
        const bool over = rem >= d;
        w += over;
        rem -= over ? d : 0;
        return w;
    };
    uint64_t r = 0;
    int i = m;
    if (m & 1) { // the top digit alone
        q[m - 1] = static_cast<int32_t>(step(static_cast<uint32_t>(a[m - 1]), r));
        --i;
    }
    for (i -= 2; i >= 0; i -= 2) {
        uint64_t rem;
        const uint64_t w = r * Q + step(r * R + pair(a, i), rem);
        unpair(q, i, w);
        r = rem;
    }
    return static_cast<int32_t>(r);
}

// Division of m >= 2 digits by a two-digit divisor 2^30 <= d < 2^60, two
// digits at a time: with the running remainder r < d and the next two
// digits P, r 2^60 + P is below d 2^60, so its quotient fits in 60 bits and
// comes from one division of a 128-bit by a 64-bit integer, and the new
// remainder is again below d. Q receives the m - 1 quotient digits; the
// remainder is returned.
uint64_t pair_div(const int32_t* A, int m, uint64_t d, int32_t* Q) {
    uint64_t r;
    int i;
    if (m & 1) { // the top digit alone is below d: quotient 0
        r = static_cast<uint32_t>(A[m - 1]);
        i = m - 1;
    } else { // the top two digits: a quotient below 2^30
        const uint64_t v = pair(A, m - 2);
        const uint64_t w = v / d;
        Q[m - 2] = static_cast<int32_t>(w);
        r = v - w * d;
        i = m - 2;
    }
    for (i -= 2; i >= 0; i -= 2) {
        const uint64_t v = r << 60 | pair(A, i); // low 64 bits; the high ones are r >> 4
        const uint64_t w = div128(r >> 4, v, d);
        r = v - w * d;
        unpair(Q, i, w);
    }
    return r;
}

// Schoolbook long division (Knuth's algorithm D) in base 2^30 by a divisor B
// of n >= 3 digits, the quotient digits estimated in integer arithmetic.
// For each quotient position j (top first) the window, the running
// remainder's words j .. j + n, is below 2^30 B, so its digit
// q = floor(window / B) is below 2^30.
//
// Estimate: the digit is estimated as if divisor and window were shifted
// left by the s bits that give the divisor's top digit bit 29, which leaves
// the digit unchanged. With V the top 60 bits of the shifted divisor
// (2^59 <= V < 2^60) and U the corresponding 90 bits of the shifted window
// (U < 2^30 (V + 1) <= 2^90), q <= U / V (the window's lower bits add less
// than one unit to U, the divisor's lower bits only make it larger), and
// U / V < q + 1 + 2^-29, as truncating both changes the ratio by less than
// U / V^2 < 2^30 / V <= 2^-29. U / V is formed from the reciprocal
// inv = floor((2^123 - 1) / V), below 2^64 and computed once per division,
// and the top 64 bits u = floor(U / 2^26) of U, that is the window shifted
// right by 30 (n - 2) + 26 - s bits:
//     x = u inv / 2^97   with   U / V - 2^-32 < x <= U / V
// (truncating U costs below 2^26 / V <= 2^-33, truncating the reciprocal
// below U / 2^123 <= 2^-33). The estimate floor(x + 2^-32), the high word of
// u inv plus 2 shifted right by 33, is therefore never below q and at most
// q + 1 (at most 2^30); one too many leaves the window negative after the
// subtraction of its multiple of B, and B is added back once. Neither the
// dividend nor the divisor is shifted: the shift enters only V and u.
//
// This estimate replaces one in long-double arithmetic (the reciprocal
// ldFudgeDiv / D of the divisor's top three digits times the window's top
// three words), which is likewise never below the digit. Both are corrected
// downward until the window lies in 0 .. B - 1, and the only digit that
// leaves it there is floor(window / B); so every quotient digit, and with
// them the remainder, is the same word for word.
struct Estimate {
    int s;
    uint64_t inv;
    Estimate(const int32_t* B, int n) : s(__builtin_clz(static_cast<uint32_t>(B[n - 1])) - 2) {
        const uint64_t V = pair(B, n - 2) << s | static_cast<uint32_t>(B[n - 3]) >> (30 - s);
        inv = div128((uint64_t{1} << 59) - 1, ~uint64_t{0}, V);
    }
    int64_t digit(uint64_t u) const { return static_cast<int64_t>((mulhi(u, inv) + 2) >> 33); }
};

// The long division for divisors of up to 7 digits keeps the running
// remainder (below B) in L 64-bit limbs, scaled by 2^C, where L and C are
// chosen so that the remainder times 2^30 plus a digit fits the limbs (or
// the remainder's top part suffices for the estimate) and the estimate's
// 64 bits lie in the limbs K and K + 1 whatever the shift s:
//   - n = 3: the window (below 2^120) fits two limbs; u is the window
//     shifted right by 56 - s (27 .. 56).
//   - n >= 4: u is the window's part above its lowest digit, the remainder
//     before the step, shifted right by 30 n - 64 + C - s; the window itself
//     is formed modulo 2^(64 L), which leaves the new remainder, in
//     (-B, B), exact.
template <int N> struct Layout;
template <> struct Layout<3> { static constexpr int L = 2, C = 0, K = 0; };
template <> struct Layout<4> {
    static constexpr int L = 2, C = 0, K = 0; // u at bit 56 - s
};
template <> struct Layout<5> {
    static constexpr int L = 3, C = 7, K = 1; // u at bit 93 - s
};
template <> struct Layout<6> {
    static constexpr int L = 3, C = 0, K = 1; // u at bit 116 - s
};
template <> struct Layout<7> {
    static constexpr int L = 4, C = 11, K = 2; // u at bit 157 - s
};

// count digits d (value sum d(i) 2^(30 i)) times 2^C into L limbs.
template <int L> void to_limbs(const int32_t* d, int count, int C, uint64_t* x) {
#pragma GCC unroll 4
    for (int i = 0; i < L; ++i) x[i] = 0;
#pragma GCC unroll 8
    for (int i = 0; i < count; ++i) {
        const int pos = 30 * i + C, k = pos / 64, off = pos % 64;
        const uint64_t v = static_cast<uint32_t>(d[i]);
        x[k] |= v << off;
        if (off > 34) x[k + 1] |= v >> (64 - off);
    }
}

// The 64 bits of the limbs x(k + 1), x(k) from bit b (0 .. 63) up.
inline uint64_t funnel(uint64_t high, uint64_t low, int b) {
    return low >> b | (high << 1) << (63 - b);
}

// Long division of A (m >= N digits) by B (N = 3 .. 7 digits) with the
// remainder in limbs: each position forms the window W = 2^30 X + A(j) from
// the remainder X, estimates the digit q and sets X = W - q B, adding B back
// when that is negative (the top limb's sign bit, as |X| < B < 2^(64 L - 1)).
// Q receives m - N + 1 quotient digits, not normalised, and R the N
// remainder digits; returns the remainder's digit count. Neither may overlap
// A.
template <int N>
int limb_div(const int32_t* A, int m, const int32_t* B, int32_t* __restrict Q,
             int32_t* __restrict R) {
    constexpr int L = Layout<N>::L, C = Layout<N>::C, K = Layout<N>::K;
    const Estimate est(B, N);
    const int b = (N == 3 ? 56 : 30 * N - 64 - 64 * K + C) - est.s;
    uint64_t D[L], X[L];
    to_limbs<L>(B, N, C, D);
    // The first window is a zero word above the dividend's top N digits. When
    // the top digit is below the divisor's, the window's digit is 0 and those
    // N digits are the remainder before the next position.
    int j = m - N;
    if (A[m - 1] < B[N - 1]) {
        to_limbs<L>(A + j, N, C, X);
        Q[j--] = 0;
    } else {
        to_limbs<L>(A + j + 1, N - 1, C, X);
    }

    for (; j >= 0; --j) {
        uint64_t W[L];
        W[0] = X[0] << 30 | static_cast<uint64_t>(A[j]) << C;
#pragma GCC unroll 4
        for (int i = 1; i < L; ++i) W[i] = X[i] << 30 | X[i - 1] >> 34;
        const uint64_t u = N == 3 ? funnel(W[1], W[0], b) : funnel(X[K + 1], X[K], b);
        uint64_t q = static_cast<uint64_t>(est.digit(u));
        // X = W - q D modulo 2^(64 L), from the bottom limb up: the carry c
        // takes the high part of each product and the borrow of each limb
        // (together at most 2^31) to the next limb.
        uint64_t c = 0;
#pragma GCC unroll 4
        for (int i = 0; i + 1 < L; ++i) {
            const uint64_t low = q * D[i] + c;
            c = mulhi(q, D[i]) + (low < c) + (W[i] < low);
            X[i] = W[i] - low;
        }
        X[L - 1] = W[L - 1] - q * D[L - 1] - c;
        if (static_cast<int64_t>(X[L - 1]) < 0) { // once at most
            --q;
            uint64_t carry = 0;
#pragma GCC unroll 4
            for (int i = 0; i < L; ++i) {
                const uint64_t s = X[i] + D[i], t = s + carry;
                carry = uint64_t{s < D[i]} + (t < s);
                X[i] = t;
            }
        }
        Q[j] = static_cast<int32_t>(q);
    }

    int32_t digit[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        const int pos = 30 * i + C, k = pos / 64, off = pos % 64;
        uint64_t v = X[k] >> off;
        if (off > 34) v |= X[k + 1] << (64 - off);
        R[i] = digit[i] = static_cast<int32_t>(v & MASK);
    }
    int len = N; // from the digits at hand rather than from the stores
    while (len > 1 && digit[len - 1] == 0) --len;
    return len;
}

// The same division for any divisor length n >= 3 (beyond 7 digits only in
// divisors that break the normal form), with the window X(0) .. X(n) in
// 30-bit words: each position takes the next lower dividend digit into X(0),
// and after the subtraction the window's lower n words move up by one. The
// difference runs from the bottom word up in t: the word less its product
// with q plus t shifted right by 30, the borrow from below.
void long_div(const int32_t* A, int m, const int32_t* B, int n, int32_t* __restrict Q,
              int32_t* __restrict R) {
    const Estimate est(B, n);
    int64_t X[kLongDigits + 1];
    X[n] = 0;
    for (int i = 1; i < n; ++i) X[i] = A[m - n + i];

    for (int j = m - n; j >= 0; --j) {
        X[0] = A[j];
        const uint64_t u = static_cast<uint64_t>(X[n] << 30 | X[n - 1]) << (est.s + 4) |
                           static_cast<uint64_t>(X[n - 2] << 30 | X[n - 3]) >> (56 - est.s);
        int64_t q = est.digit(u);
        int64_t t = 0;
        for (int i = 0; i < n; ++i) {
            t = X[i] - q * B[i] + (t >> 30);
            X[i] = t & MASK;
        }
        int64_t top = X[n] + (t >> 30);
        while (top < 0) { // once at most
            --q;
            int64_t carry = 0;
            for (int i = 0; i < n; ++i) {
                carry += X[i] + B[i];
                X[i] = carry & MASK;
                carry >>= 30;
            }
            top += carry;
        }
        Q[j] = static_cast<int32_t>(q);
        for (int i = n; i > 0; --i) X[i] = X[i - 1];
    }

    for (int i = 0; i < n; ++i) R[i] = static_cast<int32_t>(X[i + 1]);
}

} // namespace

const int32_t kOne[2] = {1, 1};

void divide_mag(const int32_t* a, const int32_t* B, int n, int32_t* q, int32_t* r) {
    static const int32_t kZero[2] = {1, 0};
    if (a[0] == 0) a = kZero; // a length word of 0 reads as zero
    const int m = ndigits(a);
    const int32_t* A = a + 1;

    if (n == 1) {
        r[0] = 1;
        r[1] = zsdiv(a, B[0], q);
        return;
    }
    if (m < n) { // quotient 0, remainder a
        set_zero(q);
        for (int i = 0; i < m; ++i) r[i + 1] = A[i];
        r[0] = normal_length(r + 1, m);
        return;
    }
    switch (n) {
    case 2: {
        const uint64_t rem = pair_div(A, m, pair(B, 0), q + 1);
        unpair(r, 1, rem);
        r[0] = r[2] ? 2 : 1;
        break;
    }
    case 3:
        r[0] = limb_div<3>(A, m, B, q + 1, r + 1);
        break;
    case 4:
        r[0] = limb_div<4>(A, m, B, q + 1, r + 1);
        break;
    case 5:
        r[0] = limb_div<5>(A, m, B, q + 1, r + 1);
        break;
    case 6:
        r[0] = limb_div<6>(A, m, B, q + 1, r + 1);
        break;
    case 7:
        r[0] = limb_div<7>(A, m, B, q + 1, r + 1);
        break;
    default:
        long_div(A, m, B, n, q + 1, r + 1);
        r[0] = normal_length(r + 1, n);
    }
    q[0] = normal_length(q + 1, m - n + 1);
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
    const int32_t rem = digit_div(a + 1, m, d, q + 1);
    q[0] = normal_length(q + 1, m);
    return rem;
}

} // namespace xint

using namespace xint;

namespace {

// Copies a work value (XINT layout, sign on the length word) into an XINT,
// word by word: a library call costs more than the copy, and wider moves
// would read the words back across the stores that just wrote them.
void put(const int32_t* w, int32_t* z) {
    const int k = ndigits(w) + 1;
    switch (k) {
    case 8:
        z[7] = w[7];
        [[fallthrough]];
    case 7:
        z[6] = w[6];
        [[fallthrough]];
    case 6:
        z[5] = w[5];
        [[fallthrough]];
    case 5:
        z[4] = w[4];
        [[fallthrough]];
    case 4:
        z[3] = w[3];
        [[fallthrough]];
    case 3:
        z[2] = w[2];
        [[fallthrough]];
    case 2:
        z[1] = w[1];
        z[0] = w[0];
        break;
    default: // a value that does not fit
        for (int i = 0; i < k; ++i) z[i] = w[i];
    }
}

// r = |b| - r for 0 <= r <= |b| (nb digits), as a non-negative work value.
void complement(const int32_t* b, int nb, Wide r) {
    r[0] = sub_mag(b + 1, nb, r + 1, r[0], r + 1);
}

} // namespace

void zdiv(const int32_t* a, const int32_t* b, XINT q, XINT r) {
    const int nb = divisor_length(b);
    if (nb == 0) {
        zhalt("Attempted divide by zero in zdiv.");
        set_zero(q);
        set_zero(r);
        return;
    }
    const bool sa = negative(a), sb = negative(b);
    Wide Q, R;
    divide_mag(a, b + 1, nb, Q, R);
    // Euclidean: a negative dividend with a remainder takes the next quotient
    // away from zero and the complementary remainder.
    if (sa && (R[0] > 1 || R[1] != 0)) {
        Q[0] = add_mag(Q + 1, Q[0], kOne + 1, 1, Q + 1);
        complement(b, nb, R);
    }
    if (sa != sb) Q[0] = -Q[0];
    put(Q, q);
    put(R, r);
}

void xiDividePRQ(const int32_t* a, const int32_t* b, XINT q) {
    const int nb = divisor_length(b);
    if (nb == 0) {
        set_zero(q);
        return;
    }
    Wide Q, R, T;
    divide_mag(a, b + 1, nb, Q, R);
    // Compare the doubled remainder with b: above rounds up, equal rounds to
    // the even neighbour. 2R may need one digit more than b.
    T[0] = add_mag(R + 1, R[0], R + 1, R[0], T + 1);
    const int cmp = compare_mag(T + 1, T[0], b + 1, nb);
    if (cmp > 0 || (cmp == 0 && (Q[1] & 1))) Q[0] = add_mag(Q + 1, Q[0], kOne + 1, 1, Q + 1);
    put(Q, q);
}

void zmod(const int32_t* a, const int32_t* b, XINT r) {
    const int nb = divisor_length(b);
    if (nb == 0) {
        set_zero(r);
        return;
    }
    Wide Q, R;
    divide_mag(a, b + 1, nb, Q, R);
    // A negative dividend takes |b| - R, which is |b| for R = 0 and then
    // becomes 0: so R = 0 stays.
    if (negative(a) && (R[0] > 1 || R[1] != 0)) complement(b, nb, R);
    const bool shared = r == b;
    if (shared) set_zero(R);
    if (shared || compare_mag(b + 1, nb, R + 1, R[0]) <= 0) zhalt("Residue >= modulus in zmod.");
    put(R, r);
}

void zmulmod(const int32_t* a, const int32_t* b, const int32_t* n, XINT r) {
    Wide p;
    zmul(a, b, p);
    zmod(p, n, r);
}
