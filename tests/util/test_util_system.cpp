// Sign, file queries, clock, busy sleep, free memory, flushing and the exit
// hook.
#include "qel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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
