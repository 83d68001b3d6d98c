// Text of binary values, against the outputs they replaced and the C
// library in the same run:
//   - szMPFRtoE (a report line's value, correctly rounded) against the
//     previous GMP route (mpfr_get_f, then gmp_sprintf "%.*Fe"), at 128 and
//     320 bits with the report's 37 and 95 fraction digits;
//   - __szLD under "%.18Le" (correctly rounded through MPFR) against the C
//     library's snprintf and against GMP's "%.18Fe" of the exact value,
//     for long doubles over the whole range and for moderate ones.
// Each iteration prints one of 256 prepared values.
#include "qel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kValues = 256;

struct MpfrValues {
    std::vector<mpfr_t> v;
    explicit MpfrValues(int p) : v(kValues) {
        std::mt19937_64 g(static_cast<unsigned>(p));
        for (auto& x : v) {
            mpfr_init2(x, p);
            mpfr_set_ui(x, static_cast<unsigned long>(g() | 1), MPFR_RNDN);
            mpfr_mul_2si(x, x, static_cast<long>(g() % 400) - 200, MPFR_RNDN);
            mpfr_sqrt(x, x, MPFR_RNDN); // all p bits in use
        }
    }
    ~MpfrValues() {
        for (auto& x : v) mpfr_clear(x);
    }
};

int digits_for(int p) {
    return static_cast<int>(std::floor(p * std::log(2.0) / std::log(10.0))) - 1;
}

void BM_szMPFRtoE(benchmark::State& state) {
    const int p = static_cast<int>(state.range(0));
    MpfrValues values(p);
    char buffer[160];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(szMPFRtoE(buffer, values.v[i], digits_for(p)));
        i = (i + 1) % kValues;
    }
}
BENCHMARK(BM_szMPFRtoE)->Arg(128)->Arg(320);

void BM_GmpFloatRoute(benchmark::State& state) {
    const int p = static_cast<int>(state.range(0));
    MpfrValues values(p);
    mpf_t f;
    mpf_init2(f, static_cast<mp_bitcnt_t>(p));
    char buffer[160];
    int i = 0;
    for (auto _ : state) {
        mpfr_get_f(f, values.v[i], MPFR_RNDN);
        benchmark::DoNotOptimize(gmp_sprintf(buffer, "%.*Fe", digits_for(p), f));
        i = (i + 1) % kValues;
    }
    mpf_clear(f);
}
BENCHMARK(BM_GmpFloatRoute)->Arg(128)->Arg(320);

// Arg 0: the whole long-double range; arg 1: 2^-64 .. 2^64.
std::vector<long double> long_doubles(bool moderate) {
    std::mt19937_64 g(moderate ? 1 : 2);
    std::vector<long double> v(kValues);
    for (auto& x : v) {
        const int e =
            moderate ? static_cast<int>(g() % 129) - 64 : static_cast<int>(g() % 32760) - 16380;
        x = std::ldexp(static_cast<long double>(g() | (UINT64_C(1) << 63)), e - 63);
    }
    return v;
}

void BM_szLD_e18(benchmark::State& state) {
    const auto v = long_doubles(state.range(0) == 1);
    char buffer[64];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(__szLD(buffer, v[i], "%.18Le"));
        i = (i + 1) % kValues;
    }
}
BENCHMARK(BM_szLD_e18)->Arg(0)->Arg(1);

void BM_snprintf_e18(benchmark::State& state) {
    const auto v = long_doubles(state.range(0) == 1);
    char buffer[64];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.18Le", v[i]));
        i = (i + 1) % kValues;
    }
}
BENCHMARK(BM_snprintf_e18)->Arg(0)->Arg(1);

// GMP's output of the exact value, as __szLD printed before (not correctly
// rounded); the float has room for every digit, as there (its precision
// from the exponent as __szLD sized it).
void BM_GmpExact_e18(benchmark::State& state) {
    const auto v = long_doubles(state.range(0) == 1);
    char buffer[64];
    int i = 0;
    for (auto _ : state) {
        int e2 = 0;
        std::frexp(v[i], &e2);
        const long k = e2 - 64; // the lowest significand bit's exponent
        mpf_t f;
        mpf_init2(f, static_cast<mp_bitcnt_t>(128 + (k >= 0 ? k : -k * 2.33)));
        __mpf_set_ld(f, v[i]);
        benchmark::DoNotOptimize(gmp_sprintf(buffer, "%.18Fe", f));
        mpf_clear(f);
        i = (i + 1) % kValues;
    }
}
BENCHMARK(BM_GmpExact_e18)->Arg(0)->Arg(1);

} // namespace
