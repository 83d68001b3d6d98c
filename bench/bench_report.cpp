// The report's computation (both evaluators, no printing) against the
// straightforward per-term-zeta version of baseline_report.h and against the
// evaluator as it was before its large-x paths (previous_voxa.h), and ldRPCF
// alone.
//
// Warm figures repeat the computation in one process, with every cache built.
// Cold figures are what a voxa run sees, one first call in a fresh process:
// each iteration starts this program anew as "bench_report --cold WHICH X P",
// which times that single call and prints the nanoseconds (process start-up
// and exit are not counted).
//
//   bench_report                             all benchmarks
//   bench_report --benchmark_filter=Cold     only the cold ones
#include "baseline_report.h"
#include "previous_voxa.h"
#include "cold_run.h"
#include "qel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

const char* const kXs[] = {"1e3", "1e10", "1e100", "1e1000", "1e4000"};
const int kPrecisions[] = {128, 320};

enum Which { kOurs = 0, kBaseline = 1, kPrevious = 2 };

// The variables of one report, created as the driver creates them.
struct Report {
    mpfr_t x, li, hl2, hl3, hl4, r;
    const char* text;
    int p;
    Report(const char* text_, int p_) : text(text_), p(p_) {
        mpfr_set_default_prec(p);
        for (mpfr_ptr v : {x, li, hl2, hl3, hl4, r}) mpfr_init_set_ui(v, 0, MPFR_RNDN);
        mpfr_set_str(x, text, 10, MPFR_RNDN);
    }
    ~Report() {
        for (mpfr_ptr v : {x, li, hl2, hl3, hl4, r}) mpfr_clear(v);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Both evaluators on the same x, as the driver runs them.
    long double run(Which which) {
        long double h2, h3, h4, li_ld, r_ld;
        if (which == kOurs) {
            mpfrVOXA(x, li, hl2, hl3, hl4, r, p);
            const long double xl = ___strtold(text, nullptr);
            li_ld = ldLogInt(xl, &h2, &h3, &h4);
            r_ld = ldRPCF(xl);
        } else if (which == kPrevious) {
            previous::mpfr_voxa(x, li, hl2, hl3, hl4, r, p);
            const long double xl = ___strtold(text, nullptr);
            li_ld = ldLogInt(xl, &h2, &h3, &h4);
            r_ld = ldRPCF(xl);
        } else {
            baseline::mpfr_report(x, li, hl2, hl3, hl4, r, p);
            const long double xl = ___strtold(text, nullptr);
            li_ld = ldLogInt(xl, &h2, &h3, &h4);
            r_ld = baseline::ld_rpcf(xl);
        }
        return li_ld + h2 + h3 + h4 + r_ld;
    }
};

void warm(benchmark::State& state, Which which) {
    Report report(kXs[state.range(0)], static_cast<int>(state.range(1)));
    report.run(which); // caches built
    for (auto _ : state) benchmark::DoNotOptimize(report.run(which));
    state.SetLabel(std::string(report.text) + ", p = " + std::to_string(report.p));
}

void cold(benchmark::State& state, Which which) {
    const char* x = kXs[state.range(0)];
    const int p = static_cast<int>(state.range(1));
    cold_iterations(state, "bench_report", which, x, p);
    state.SetLabel(std::string(x) + ", p = " + std::to_string(p));
}

void BM_Report(benchmark::State& state) {
    warm(state, kOurs);
}
void BM_Baseline(benchmark::State& state) {
    warm(state, kBaseline);
}
void BM_Previous(benchmark::State& state) {
    warm(state, kPrevious);
}
void BM_PreviousCold(benchmark::State& state) {
    cold(state, kPrevious);
}
void BM_ReportCold(benchmark::State& state) {
    cold(state, kOurs);
}
void BM_BaselineCold(benchmark::State& state) {
    cold(state, kBaseline);
}

void BM_LdRPCF(benchmark::State& state) {
    const long double x = ___strtold(kXs[state.range(0)], nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(ldRPCF(x));
    state.SetLabel(kXs[state.range(0)]);
}

void BM_LdRPCFBaseline(benchmark::State& state) {
    const long double x = ___strtold(kXs[state.range(0)], nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(baseline::ld_rpcf(x));
    state.SetLabel(kXs[state.range(0)]);
}

void grid(benchmark::internal::Benchmark* b) {
    for (int p : kPrecisions)
        for (long i = 0; i < static_cast<long>(std::size(kXs)); ++i) b->Args({i, p});
    b->Unit(benchmark::kMicrosecond);
}

void xs(benchmark::internal::Benchmark* b) {
    for (long i = 0; i < static_cast<long>(std::size(kXs)); ++i) b->Arg(i);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Report)->Apply(grid);
BENCHMARK(BM_Baseline)->Apply(grid);
BENCHMARK(BM_Previous)->Apply(grid);
BENCHMARK(BM_ReportCold)->Apply(grid)->UseManualTime()->Iterations(30);
BENCHMARK(BM_PreviousCold)->Apply(grid)->UseManualTime()->Iterations(30);
BENCHMARK(BM_BaselineCold)->Apply(grid)->UseManualTime()->Iterations(3);
BENCHMARK(BM_LdRPCF)->Apply(xs);
BENCHMARK(BM_LdRPCFBaseline)->Apply(xs);

} // namespace

int main(int argc, char** argv) {
    return cold_run_main(argc, argv, [](int which, const char* x, int p) {
        Report report(x, p);
        benchmark::DoNotOptimize(report.run(static_cast<Which>(which)));
    });
}
