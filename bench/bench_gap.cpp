// Prime-gap records: reading the real record files with each reader
// (records per second, from a file in the page cache, rewound for every
// pass), validating the free-form records alone (mostly the expression
// evaluation of their numbers), refusing free-form lines whose numbers
// would take minutes, and splitting long records.
#include "qel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The record files live beside the tests, two levels up from this file.
std::string data_path(const char* name) {
#ifdef VOXA_DATA_DIR
    std::string dir = std::string(VOXA_DATA_DIR) + "/primegaps/";
#else
    std::string here = __FILE__;
    std::string dir = here.substr(0, here.find_last_of('/') + 1) + "../tests/data/primegaps/";
#endif
    return dir + name;
}

constexpr std::size_t kCapacity = 4 << 20;

// One pass of a reader over a file: the records read (positive results).
template <class Reader> long read_file(FILE* f, std::vector<char>& dest, Reader reader) {
    std::rewind(f);
    long records = 0;
    for (;;) {
        const int r = reader(dest.data(), f, dest.size());
        if (r > 0) ++records;
        if (std::feof(f) && r <= 0) break;
    }
    return records;
}

template <class Reader> void run_reader(benchmark::State& state, const char* name, Reader reader) {
    FILE* f = std::fopen(data_path(name).c_str(), "r");
    if (f == nullptr) {
        state.SkipWithError("record file not found");
        return;
    }
    std::vector<char> dest(kCapacity);
    long records = 0;
    for (auto _ : state) {
        records = read_file(f, dest, reader);
        benchmark::DoNotOptimize(dest.data());
    }
    std::fclose(f);
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = static_cast<double>(records);
}

int plain(char* d, FILE* f, size_t c) {
    const int r = iGetGapRec(d, f, c);
    return r == -1 ? 0 : r; // end of input shows in feof
}

void BM_ReadPlain40(benchmark::State& state) {
    run_reader(state, "gaps_plain40.txt", plain);
}
void BM_ReadPlainSix(benchmark::State& state) {
    run_reader(state, "gaps_six_decimal.txt", plain);
}
void BM_ReadExtSix(benchmark::State& state) {
    run_reader(state, "gaps_six.txt", iGetGapRecExt);
}
void BM_ReadExtNine(benchmark::State& state) {
    run_reader(state, "gaps_nine.txt", iGetGapRecExt);
}
void BM_ReadExtSixDecimal(benchmark::State& state) {
    run_reader(state, "gaps_six_decimal.txt", iGetGapRecExt);
}
void BM_ReadExtFree(benchmark::State& state) {
    run_reader(state, "gaps_free.txt", iGetGapRecExt);
}
BENCHMARK(BM_ReadPlain40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainSix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtSix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtNine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtSixDecimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtFree)->Unit(benchmark::kMillisecond);

// The free-form lines, split by the size of their numbers: the argument is
// the largest digit count (given in the nine-column file's head) taken.
std::vector<std::string> free_lines(long max_digits) {
    std::ifstream free(data_path("gaps_free.txt")), nine(data_path("gaps_nine.txt"));
    std::vector<std::string> out;
    std::string line, head;
    while (std::getline(free, line)) {
        // The nine-column file has the same records in the same order; skip
        // its continuation lines (they start with blanks up to column 47).
        do {
            if (!std::getline(nine, head)) return out;
        } while (head.size() > 47 && head.compare(0, 47, std::string(47, ' ')) == 0);
        const long digits = head.size() > 45 ? std::atol(head.substr(37, 8).c_str()) : 0;
        if (digits <= max_digits) out.push_back(line);
    }
    return out;
}

void BM_ValidateFree(benchmark::State& state) {
    const auto lines = free_lines(state.range(0));
    if (lines.empty()) {
        state.SkipWithError("record file not found");
        return;
    }
    long valid = 0;
    for (auto _ : state) {
        valid = 0;
        for (const auto& l : lines) valid += iRecordValidExt(l.c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
    state.counters["records"] = static_cast<double>(lines.size());
    state.counters["valid"] = static_cast<double>(valid);
}
BENCHMARK(BM_ValidateFree)
    ->Arg(40)
    ->Arg(3000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Free-form lines whose numbers would take seconds to minutes to evaluate
// (10^(10^9), 3^(2^31), (2^30)#, nextprime(10^100000)): refused from the
// work estimate alone.
void BM_ValidateUnbounded(benchmark::State& state) {
    const char* const lines[] = {"2 10^(10^9)", "2 3^(2^31)", "2 (2^30)#",
                                 "1000 nextprime(10^100000)"};
    long valid = 0;
    for (auto _ : state) {
        for (const char* l : lines) valid += iRecordValidExt(l);
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.counters["valid"] = static_cast<double>(valid);
}
BENCHMARK(BM_ValidateUnbounded)->Unit(benchmark::kMicrosecond);

// Splitting a record of the given number length into continued lines.
void BM_GapCont(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::string rec = "  1000* CFC AEWestrn 1934   1.82 " + std::string(5, ' ') + "1  ";
    rec += std::string(n, '7');
    std::vector<char> src(rec.begin(), rec.end()), dest(2 * rec.size() + 64);
    src.push_back('\0');
    for (auto _ : state) {
        vGapCont(dest.data(), src.data());
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(rec.size()));
}
BENCHMARK(BM_GapCont)->Arg(3000)->Arg(400000);

} // namespace
