// Prime constellations: the Hardy-Littlewood constant of the densest
// patterns k = 2..8 at 320 bits (target: each under 20 ms), and the whole
// --pattern evaluation (constant, integral, estimate) at 128 bits beside
// today's report at the same x (mpfrVOXA and the long-double evaluators;
// target: within 3x).
//
// Warm figures repeat the computation in one process (where the library
// keeps the last pattern's constant; BM_Constant computes it anew each
// time). Cold figures are one
// first call in a fresh copy of this program ("bench_constellation --cold
// WHICH X P K"), as a voxa run sees it; process start-up is not counted.
#include "constellation_internal.h"
#include "cold_run.h"
#include "qel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// The densest patterns by k (index k - 2), and a wide one of 20 members.
const uint32_t kDensest[][8] = {{0, 2},
                                {0, 2, 6},
                                {0, 2, 6, 8},
                                {0, 2, 6, 8, 12},
                                {0, 4, 6, 10, 12, 16},
                                {0, 2, 6, 8, 12, 18, 20},
                                {0, 2, 6, 8, 12, 18, 20, 26}};
const uint32_t kWide[20] = {0,   48,  156, 180, 250, 274, 400, 450, 468, 570,
                            594, 628, 730, 778, 828, 850, 916, 930, 958, 996};
const char* const kXs[] = {"1e3", "1e10", "1e100", "1e1000", "1e4000"};

void BM_Constant(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int p = static_cast<int>(state.range(1));
    const uint32_t* o = k == 20 ? kWide : kDensest[k - 2];
    mpfr_t C;
    mpfr_init2(C, p);
    for (auto _ : state) { // without the library's cache of the last constant
        qel::pattern_constant(C, o, k, p + 12);
        benchmark::DoNotOptimize(C);
    }
    mpfr_clear(C);
    state.SetLabel("k = " + std::to_string(k) + (k == 20 ? ", d = 996" : "") +
                   ", p = " + std::to_string(p));
}
BENCHMARK(BM_Constant)
    ->ArgsProduct({{2, 3, 4, 5, 6, 7, 8}, {128, 320}})
    ->Args({20, 320})
    ->Unit(benchmark::kMillisecond);

enum Which { kPattern = 0, kReport = 1 };

// What voxa --pattern computes (mode_pattern.cpp): C and I_k at p + 12
// bits, the estimate rounded once; or what the bare report computes.
double evaluate(Which which, const char* text, int p, int k) {
    mpfr_t x, a, b, c, d, e;
    mpfr_init2(x, p);
    mpfr_set_str(x, text, 10, MPFR_RNDN);
    double sum;
    if (which == kPattern) {
        mpfr_inits2(p + 12, a, b, static_cast<mpfr_ptr>(nullptr));
        mpfr_init2(c, p);
        mpfrPatternConstant(a, kDensest[k - 2], k, p);
        mpfrPatternIntegral(b, x, k, p);
        mpfr_mul(c, a, b, MPFR_RNDN);
        sum = mpfr_get_d(c, MPFR_RNDN);
        mpfr_clears(a, b, c, static_cast<mpfr_ptr>(nullptr));
    } else {
        mpfr_inits2(p, a, b, c, d, e, static_cast<mpfr_ptr>(nullptr));
        mpfrVOXA(x, a, b, c, d, e, p);
        long double h2, h3, h4;
        const long double xl = ___strtold(text, nullptr);
        const long double li = ldLogInt(xl, &h2, &h3, &h4);
        sum = mpfr_get_d(e, MPFR_RNDN) + static_cast<double>(li + h2 + h3 + h4 + ldRPCF(xl));
        mpfr_clears(a, b, c, d, e, static_cast<mpfr_ptr>(nullptr));
    }
    mpfr_clear(x);
    return sum;
}

void warm(benchmark::State& state, Which which) {
    const char* x = kXs[state.range(0)];
    const int k = static_cast<int>(state.range(1));
    evaluate(which, x, 128, k); // caches built
    for (auto _ : state) benchmark::DoNotOptimize(evaluate(which, x, 128, k));
    state.SetLabel(std::string(x) + (which == kPattern ? ", k = " + std::to_string(k) : ""));
}

void cold(benchmark::State& state, Which which) {
    const char* x = kXs[state.range(0)];
    const int k = static_cast<int>(state.range(1));
    cold_iterations(state, "bench_constellation", which, x, k);
    state.SetLabel(std::string(x) + (which == kPattern ? ", k = " + std::to_string(k) : ""));
}

void BM_PatternEvaluation(benchmark::State& state) {
    warm(state, kPattern);
}
void BM_Report(benchmark::State& state) {
    warm(state, kReport);
}
void BM_PatternEvaluationCold(benchmark::State& state) {
    cold(state, kPattern);
}
void BM_ReportCold(benchmark::State& state) {
    cold(state, kReport);
}

void pattern_grid(benchmark::internal::Benchmark* b) {
    for (long i = 0; i < static_cast<long>(std::size(kXs)); ++i)
        for (long k : {2, 5, 8}) b->Args({i, k});
    b->Unit(benchmark::kMicrosecond);
}
void report_grid(benchmark::internal::Benchmark* b) {
    for (long i = 0; i < static_cast<long>(std::size(kXs)); ++i) b->Args({i, 2});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PatternEvaluation)->Apply(pattern_grid);
BENCHMARK(BM_Report)->Apply(report_grid);
BENCHMARK(BM_PatternEvaluationCold)->Apply(pattern_grid)->UseManualTime()->Iterations(30);
BENCHMARK(BM_ReportCold)->Apply(report_grid)->UseManualTime()->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    return cold_run_main(argc, argv, [](int which, const char* x, int k) {
        benchmark::DoNotOptimize(evaluate(static_cast<Which>(which), x, 128, k));
    });
}
