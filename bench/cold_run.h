// Cold runs: what a voxa run sees, one first call in a fresh process. Each
// iteration starts this program anew as "NAME --cold WHICH X N"; the child
// times that single call and prints the nanoseconds (process start-up and
// exit are not counted).
#ifndef VOXA_BENCH_COLD_RUN_H
#define VOXA_BENCH_COLD_RUN_H

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The seconds of one cold call in a fresh copy of this program, -1 when
// it failed.
inline double cold_once(const char* name, int which, const char* x, int n) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string w = std::to_string(which), ns = std::to_string(n);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/proc/self/exe", name, "--cold", w.c_str(), x, ns.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[64] = {0};
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtod(buffer, nullptr) * 1e-9;
}

// The iterations of a cold benchmark (with UseManualTime).
inline void cold_iterations(benchmark::State& state, const char* name, int which, const char* x,
                            int n) {
    for (auto _ : state) {
        const double seconds = cold_once(name, which, x, n);
        if (seconds < 0) {
            state.SkipWithError("the cold run failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// main(): as the child of a cold run, child(which, x, n) is the call timed
// and its nanoseconds go to stdout; otherwise the benchmarks run.
template <class Child> int cold_run_main(int argc, char** argv, Child child) {
    if (argc == 5 && std::strcmp(argv[1], "--cold") == 0) {
        const auto start = std::chrono::steady_clock::now();
        child(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
        const auto end = std::chrono::steady_clock::now();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
