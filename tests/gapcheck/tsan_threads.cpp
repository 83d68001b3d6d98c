// Run under ThreadSanitizer (tests/gapcheck/tsan.cmake): the functions that
// qel.h names safe on several threads, called at once from many threads,
// from a fresh process so that the prime table is built by whichever thread
// comes first. Each thread checks that it sees its own evaluator state. The
// program fails on a wrong answer; ThreadSanitizer fails it on a race.
#include "qel.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> failures{0};

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "tsan_threads: %s\n", what);
        ++failures;
    }
}

void worker(int t) {
    mpz_t n, p1;
    mpz_init(n);
    mpz_init(p1);
    for (int round = 0; round < 20; ++round) {
        // Primality: the table's first use, the Selfridge search moving
        // ulDmax (19 needs D = -7), the 64-bit test.
        mpz_set_ui(n, 1000003);
        expect(iPrP(n, 5, 0) == 1, "iPrP(1000003)");
        mpz_set_ui(n, 19);
        expect(iStrongLucasSelfridge(n) == 1, "strong Lucas 19");
        expect(iIsPrime64(18446744073709551557ull, 0) == 1, "iIsPrime64");
        // The evaluator: an error on odd threads, none on even ones; each
        // thread sees its own flag and message. A long text runs on a
        // helper thread and must bring its state back.
        if (t % 2) {
            expect(iEvalExprMPZ(n, "sqrt(-9)") == 0, "sqrt(-9) parses");
            expect(iGlobalError == 1 && error != nullptr &&
                       std::strstr(error, "square root") != nullptr,
                   "own error");
        } else {
            expect(iEvalExprMPZ(n, "2^64 + random(10) * 0") == 0, "random parses");
            expect(iGlobalError == 0 && mpz_cmp_ui(n, 0) > 0, "own clean flag");
        }
        std::string long_text = "1";
        for (int i = 0; i < 600; ++i) long_text += "+1";
        expect(iEvalExprMPZ(n, long_text.c_str()) == 0 && mpz_cmp_ui(n, 601) == 0, "long text");
        expect(iGlobalError == 0, "long text flag");
        // The digit-bounded entry: a refusal leaves its own flag.
        expect(iEvalExprMPZMaxDigits(n, "10^(10^9)", 1000) == 2 && iGlobalError == 1,
               "bounded refusal");
        expect(iEvalExprMPZMaxDigits(n, "3*2^100-1", 1000) == 0 && iGlobalError == 0,
               "bounded value");
        // The checker's engine on the record of the gap 1132.
        char reason[256];
        expect(iGapStartValue(p1, "1693182318746371", 100, reason, sizeof reason) == 1, "start");
        const gap_fields free_form = {1, -1, 1132, 0.0, -1, 0}; // the free form's size rule
        expect(iGapCheckFields(p1, &free_form, reason, sizeof reason) == 1, "fields");
        expect(iGapEndpoints(p1, 1132) == 0, "end points");
        uint64_t at = 0;
        const uint64_t lo = static_cast<uint64_t>(t % 4) * 283;
        expect(iGapInterior(p1, 1132, lo, lo + 283, nullptr, &at) == 1, "interior piece");
    }
    mpz_clear(n);
    mpz_clear(p1);
}

} // namespace

int main() {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(worker, t);
    for (auto& th : threads) th.join();
    expect(ulPrime16[6543] == 65537 && ulPrime16[6542] == 65521, "table built once");
    expect(ulDmax >= 7, "ulDmax raised");
    std::printf("tsan_threads: %s\n", failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
