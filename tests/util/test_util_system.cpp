// Sign, file queries, clock, busy sleep, free memory, flushing and the exit
// hook.
#include "qel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(UtilSign, Values) {
    const struct {
        long double x;
        int sign;
    } cases[] = {
        {0.0L, 0},
        {-0.0L, 0},
        {LDBL_TRUE_MIN, 1},
        {-LDBL_TRUE_MIN, -1},
        {1e4000L, 1},
        {-2.5L, -1},
        {__builtin_infl(), 1},
        {-__builtin_infl(), -1},
        {__builtin_nanl(""), -1},
        {-__builtin_nanl(""), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(iSignum(c.x), c.sign) << static_cast<double>(c.x);
}

// A scratch directory with files of chosen contents and modes.
class UtilFile : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "qel_util_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (const char* name : {"empty", "five", "ro", "wo", "none"})
            std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string make(const char* name, const char* content, mode_t mode) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        std::fputs(content, f);
        std::fclose(f);
        chmod(path.c_str(), mode);
        return path;
    }
};

TEST_F(UtilFile, SizesAndPermissionBits) {
    const std::string empty = make("empty", "", 0644);
    const std::string five = make("five", "12345", 0600);
    const std::string ro = make("ro", "abc", 0400);
    const std::string wo = make("wo", "abcd", 0200);
    const std::string none = make("none", "ab", 0000);
    const std::string missing = dir + "/missing";
    const struct {
        const std::string& path;
        int64_t any, readable, read_write;
    } cases[] = {
        {empty, 0, 0, 0},  {five, 5, 5, 5},   {ro, 3, 3, -1},        {wo, 4, -1, -1},
        {none, 2, -1, -1}, {dir, -1, -1, -1}, {missing, -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(__lFile(c.path.c_str()), c.any) << c.path;
        EXPECT_EQ(__lRFile(c.path.c_str()), c.readable) << c.path;
        EXPECT_EQ(__lRWFile(c.path.c_str()), c.read_write) << c.path;
    }
    EXPECT_EQ(__lFile("/dev/null"), -1); // a character device is no regular file
    EXPECT_EQ(__lFile(""), -1);
}

// vFlush must push a fully buffered stream's data to the file.
TEST_F(UtilFile, FlushWritesBufferedOutput) {
    const std::string path = make("five", "", 0644);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    static char buffer[4096];
    setvbuf(f, buffer, _IOFBF, sizeof buffer);
    std::fputs("0123456789", f);
    EXPECT_EQ(__lFile(path.c_str()), 0);
    vFlush();
    EXPECT_EQ(__lFile(path.c_str()), 10);
    std::fclose(f);
}

TEST(UtilTime, ClockIsMonotonicMilliseconds) {
    const long double a = lfSeconds2();
    const long double b = lfSeconds2();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0.0L);
    // a whole number of milliseconds
    EXPECT_EQ(std::nearbyint(static_cast<double>(a * 1000.0L)), static_cast<double>(a * 1000.0L));
}

TEST(UtilTime, SleepWaitsAtLeastTheRequestedTime) {
    const long double start = lfSeconds2();
    __vSleep(0.05);
    EXPECT_GE(lfSeconds2() - start, 0.05L);
}

// Against an independent clock: lfSeconds2 counts seconds (a clock running
// at another rate fails), and __vSleep waits the requested time on it (a
// sleep that returns early fails). Loose bounds: the machine may stall the
// test at any point, which lengthens the outer interval only.
TEST(UtilTime, ClockAndSleepAgreeWithTheSteadyClock) {
    using steady = std::chrono::steady_clock;
    const auto s0 = steady::now();
    const long double l0 = lfSeconds2();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const long double l1 = lfSeconds2();
    const auto s1 = steady::now();
    const double outer = std::chrono::duration<double>(s1 - s0).count();
    const double inner = static_cast<double>(l1 - l0);
    EXPECT_LE(inner, outer + 0.002) << "lfSeconds2 runs fast";
    EXPECT_GE(inner, 0.5 * outer - 0.002) << "lfSeconds2 runs slow";
    EXPECT_GE(inner, 0.118);

    for (double wait : {0.1, 0.03}) {
        const auto t0 = steady::now();
        __vSleep(wait);
        const double slept = std::chrono::duration<double>(steady::now() - t0).count();
        // the start is read in whole milliseconds, so up to 1 ms is lost
        EXPECT_GE(slept, wait - 0.0011) << wait;
        EXPECT_LE(slept, wait + 5.0) << wait;
    }
}

TEST(UtilTime, SleepOfNothingReturns) {
    for (double s : {0.0, -1.0, -1e300, std::nan("")}) __vSleep(s);
}

TEST(UtilMemory, AvailableIsPositiveAndBelowTotal) {
    struct sysinfo si;
    ASSERT_EQ(sysinfo(&si), 0);
    const unsigned long total = static_cast<unsigned long>(si.totalram) * si.mem_unit;
    const unsigned long avail = __ulPhysicalMemoryAvailable();
    EXPECT_GT(avail, 0ul);
    EXPECT_LE(avail, total);
}

// MemAvailable from /proc/meminfo in bytes, 0 when there is none.
unsigned long meminfo_available() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    char line[256];
    unsigned long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "MemAvailable: %lu kB", &kib) == 1) break;
    std::fclose(f);
    return kib * 1024ul;
}

// The unit is the byte: within half a percent of the kernel's figure read
// just before and just after (kB taken as 1000 bytes is 2.3 % low). Memory
// moves, so a try whose two readings differ by more is repeated.
TEST(UtilMemory, AvailableIsTheKernelsFigureInBytes) {
    if (meminfo_available() == 0) GTEST_SKIP() << "no MemAvailable in /proc/meminfo";
    bool checked = false;
    for (int attempt = 0; attempt < 20 && !checked; ++attempt) {
        const double before = static_cast<double>(meminfo_available());
        const double avail = static_cast<double>(__ulPhysicalMemoryAvailable());
        const double after = static_cast<double>(meminfo_available());
        if (std::fabs(after - before) > 0.002 * before) continue;
        checked = true;
        const double low = std::min(before, after) * 0.995, high = std::max(before, after) * 1.005;
        EXPECT_GE(avail, low);
        EXPECT_LE(avail, high);
    }
    EXPECT_TRUE(checked) << "memory moved too much for a comparison";
}

// A child registers the hook, writes without a newline and exits: its
// standard output must end with exactly one newline.
TEST(UtilExit, HookEndsOutputWithNewline) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        std::atexit(vAtExit);
        std::fputs("report", stdout);
        std::exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, "report\n");
}

} // namespace
