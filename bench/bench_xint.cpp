// XINT against GMP on the same values in the same run: addition,
// subtraction, multiplication, division by a short (one digit up to 32767)
// and by a long divisor (half the dividend's digits, one digit above 32767
// for a one-digit dividend), the modular product and decimal output, for
// operands of 1 to 7 base-2^30 digits. The argument is the digit count.
// Each iteration runs the operation on one of 64 prepared operand sets.
//
// On a shared machine the speed drifts by tens of percent within a run, so
// the ratios are only meaningful when XINT and GMP run interleaved on one
// core, for example
//     taskset -c 3 bench_xint --benchmark_filter='div|mulmod'
//         --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and the medians of several such runs are compared.
#include "xint.h"

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <vector>

namespace {

constexpr int kSets = 64;
constexpr int kLimbs = 8; // room for 15 digits of 30 bits in 64-bit limbs

struct Operand {
    XINT x;
    mpz_t z;
    mp_limb_t limbs[kLimbs];
    mp_size_t n; // limbs in use
};

// A random value of the given digit count; cap > 0 limits a one-digit value
// to 2 .. cap, high sets bit 29 of the top digit.
void make(Operand& o, int digits, std::mt19937_64& rng, int32_t cap = 0, bool high = false) {
    o.x[0] = digits;
    for (int i = 1; i <= digits; ++i) o.x[i] = static_cast<int32_t>(rng() & ((1u << 30) - 1));
    if (o.x[digits] == 0) o.x[digits] = 1;
    if (cap) o.x[1] = 2 + static_cast<int32_t>(rng() % (cap - 1));
    if (high) o.x[digits] |= 1 << 29;
    mpz_init(o.z);
    for (int i = digits; i >= 1; --i) {
        mpz_mul_2exp(o.z, o.z, 30);
        mpz_add_ui(o.z, o.z, static_cast<unsigned long>(o.x[i]));
    }
    size_t count = 0;
    for (mp_limb_t& l : o.limbs) l = 0;
    mpz_export(o.limbs, &count, -1, sizeof(mp_limb_t), 0, 0, o.z);
    o.n = static_cast<mp_size_t>(count);
}

// Operand sets for one digit count: a and b of n digits, a short divisor,
// a long divisor and a modulus.
struct Sets {
    Operand a[kSets], b[kSets], s[kSets], l[kSets], m[kSets];
    explicit Sets(int digits) {
        zstart();
        std::mt19937_64 rng(1000 + digits);
        for (int k = 0; k < kSets; ++k) {
            make(a[k], digits, rng);
            make(b[k], digits, rng);
            make(s[k], 1, rng, 32767);
            make(l[k], (digits + 1) / 2, rng, 0, digits == 1);
            make(m[k], digits, rng);
        }
    }
};

Sets& sets(int digits) {
    static std::vector<Sets*> all(8, nullptr);
    if (!all[digits]) all[digits] = new Sets(digits);
    return *all[digits];
}

// ---- addition ----

void BM_add_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    XINT c;
    int k = 0;
    for (auto _ : state) {
        zadd(S.a[k].x, S.b[k].x, c);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}
void BM_add_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mpz_t c;
    mpz_init2(c, 1024);
    int k = 0;
    for (auto _ : state) {
        mpz_add(c, S.a[k].z, S.b[k].z);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
    mpz_clear(c);
}
void BM_add_mpn(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mp_limb_t c[kLimbs + 1];
    int k = 0;
    for (auto _ : state) {
        const Operand &x = S.a[k], &y = S.b[k];
        if (x.n >= y.n)
            c[x.n] = mpn_add(c, x.limbs, x.n, y.limbs, y.n);
        else
            c[y.n] = mpn_add(c, y.limbs, y.n, x.limbs, x.n);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}

// ---- subtraction (the values' difference, either sign) ----

void BM_sub_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    XINT c;
    int k = 0;
    for (auto _ : state) {
        zsub(S.a[k].x, S.b[k].x, c);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}
void BM_sub_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mpz_t c;
    mpz_init2(c, 1024);
    int k = 0;
    for (auto _ : state) {
        mpz_sub(c, S.a[k].z, S.b[k].z);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
    mpz_clear(c);
}
void BM_sub_mpn(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mp_limb_t c[kLimbs];
    int k = 0;
    for (auto _ : state) {
        const Operand &x = S.a[k], &y = S.b[k];
        if (x.n > y.n || (x.n == y.n && mpn_cmp(x.limbs, y.limbs, x.n) >= 0))
            mpn_sub(c, x.limbs, x.n, y.limbs, y.n);
        else
            mpn_sub(c, y.limbs, y.n, x.limbs, x.n);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}

// ---- multiplication (into a double-length array) ----

void BM_mul_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    int32_t c[16];
    int k = 0;
    for (auto _ : state) {
        zmul(S.a[k].x, S.b[k].x, c);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}
void BM_mul_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mpz_t c;
    mpz_init2(c, 1024);
    int k = 0;
    for (auto _ : state) {
        mpz_mul(c, S.a[k].z, S.b[k].z);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
    mpz_clear(c);
}
void BM_mul_mpn(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mp_limb_t c[2 * kLimbs];
    int k = 0;
    for (auto _ : state) {
        const Operand &x = S.a[k], &y = S.b[k];
        if (x.n >= y.n)
            mpn_mul(c, x.limbs, x.n, y.limbs, y.n);
        else
            mpn_mul(c, y.limbs, y.n, x.limbs, x.n);
        benchmark::DoNotOptimize(c);
        k = (k + 1) % kSets;
    }
}

// ---- division: quotient and remainder ----

template <bool Long> void div_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    XINT q, r;
    int k = 0;
    for (auto _ : state) {
        zdiv(S.a[k].x, (Long ? S.l : S.s)[k].x, q, r);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
}
template <bool Long> void div_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mpz_t q, r;
    mpz_init2(q, 1024);
    mpz_init2(r, 1024);
    int k = 0;
    for (auto _ : state) {
        mpz_fdiv_qr(q, r, S.a[k].z, (Long ? S.l : S.s)[k].z);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
    mpz_clear(q);
    mpz_clear(r);
}
template <bool Long> void div_mpn(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mp_limb_t q[kLimbs + 1], r[kLimbs];
    int k = 0;
    for (auto _ : state) {
        const Operand &a = S.a[k], &d = (Long ? S.l : S.s)[k];
        if (a.n >= d.n)
            mpn_tdiv_qr(q, r, 0, a.limbs, a.n, d.limbs, d.n);
        else
            r[0] = a.limbs[0];
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
}
void BM_divshort_xint(benchmark::State& s) {
    div_xint<false>(s);
}
void BM_divshort_mpz(benchmark::State& s) {
    div_mpz<false>(s);
}
void BM_divshort_mpn(benchmark::State& s) {
    div_mpn<false>(s);
}
void BM_divlong_xint(benchmark::State& s) {
    div_xint<true>(s);
}
void BM_divlong_mpz(benchmark::State& s) {
    div_mpz<true>(s);
}
void BM_divlong_mpn(benchmark::State& s) {
    div_mpn<true>(s);
}

// ---- modular product ----

void BM_mulmod_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    XINT r;
    int k = 0;
    for (auto _ : state) {
        zmulmod(S.a[k].x, S.b[k].x, S.m[k].x, r);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
}
void BM_mulmod_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mpz_t p, r;
    mpz_init2(p, 1024);
    mpz_init2(r, 1024);
    int k = 0;
    for (auto _ : state) {
        mpz_mul(p, S.a[k].z, S.b[k].z);
        mpz_mod(r, p, S.m[k].z);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
    mpz_clear(p);
    mpz_clear(r);
}
void BM_mulmod_mpn(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    mp_limb_t p[2 * kLimbs], q[2 * kLimbs], r[kLimbs];
    int k = 0;
    for (auto _ : state) {
        const Operand &x = S.a[k], &y = S.b[k], &m = S.m[k];
        if (x.n >= y.n)
            mpn_mul(p, x.limbs, x.n, y.limbs, y.n);
        else
            mpn_mul(p, y.limbs, y.n, x.limbs, x.n);
        mp_size_t pn = x.n + y.n;
        while (pn > 1 && p[pn - 1] == 0) --pn;
        if (pn >= m.n) mpn_tdiv_qr(q, r, 0, p, pn, m.limbs, m.n);
        benchmark::DoNotOptimize(r);
        k = (k + 1) % kSets;
    }
}

// ---- decimal output ----

void BM_tostring_xint(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    char text[80];
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(z_to_string(S.a[k].x, text));
        k = (k + 1) % kSets;
    }
}
void BM_tostring_mpz(benchmark::State& state) {
    Sets& S = sets(static_cast<int>(state.range(0)));
    char text[80];
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mpz_get_str(text, 10, S.a[k].z));
        k = (k + 1) % kSets;
    }
}

} // namespace

BENCHMARK(BM_add_xint)->DenseRange(1, 7);
BENCHMARK(BM_add_mpz)->DenseRange(1, 7);
BENCHMARK(BM_add_mpn)->DenseRange(1, 7);
BENCHMARK(BM_sub_xint)->DenseRange(1, 7);
BENCHMARK(BM_sub_mpz)->DenseRange(1, 7);
BENCHMARK(BM_sub_mpn)->DenseRange(1, 7);
BENCHMARK(BM_mul_xint)->DenseRange(1, 7);
BENCHMARK(BM_mul_mpz)->DenseRange(1, 7);
BENCHMARK(BM_mul_mpn)->DenseRange(1, 7);
BENCHMARK(BM_divshort_xint)->DenseRange(1, 7);
BENCHMARK(BM_divshort_mpz)->DenseRange(1, 7);
BENCHMARK(BM_divshort_mpn)->DenseRange(1, 7);
BENCHMARK(BM_divlong_xint)->DenseRange(1, 7);
BENCHMARK(BM_divlong_mpz)->DenseRange(1, 7);
BENCHMARK(BM_divlong_mpn)->DenseRange(1, 7);
BENCHMARK(BM_mulmod_xint)->DenseRange(1, 7);
BENCHMARK(BM_mulmod_mpz)->DenseRange(1, 7);
BENCHMARK(BM_mulmod_mpn)->DenseRange(1, 7);
BENCHMARK(BM_tostring_xint)->DenseRange(1, 7);
BENCHMARK(BM_tostring_mpz)->DenseRange(1, 7);
