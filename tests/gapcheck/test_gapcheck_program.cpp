// The program gapcheck as its users run it: exit statuses, the three output
// formats, shards and their merge, usage errors.
#include "run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <sys/resource.h>

namespace {

std::string sample(const std::string& name) {
    return std::string(VOXA_DATA_DIR) + "/primegaps/" + name;
}

ProgramResult gapcheck(const std::vector<std::string>& args) {
    return run_program(GAPCHECK_BINARY, args);
}

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before the path is returned and another process opens it. The process id keeps test
// processes running at once apart. Within one process, a second call with the same name overwrites
// the first file. The caller removes it.
std::string write_temp(const std::string& name, const std::string& text) {
    const std::string path = "/tmp/gapcheck_test_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(GapcheckProgram, ExitStatuses) {
    const std::string good =
        write_temp("good.txt", "     4* CFC Glaisher 1877   2.06     1  7\n26 2477\n");
    // The start 9 is 3 * 3, and 4 / ln 9 is about 1.82, not the 2.06 given, while the digit count
    // 1 still holds. In the good file 4 / ln 7 is about 2.06.
    const std::string bad = write_temp("bad.txt", "     4* CFC Glaisher 1877   2.06     1  9\n");
    const struct {
        std::vector<std::string> args;
        // 0 when every record holds, 1 when a record fails, 2 when the arguments or an input
        // cannot be used. A missing file gives 2 even beside a good one. Shards count from 1, so
        // both 0/2 and 3/2 are refused.
        int status;
    } cases[] = {
        {{good}, 0},
        {{"--interior", good}, 0},
        {{bad}, 1},
        {{good, bad}, 1},
        {{sample("gaps_mixed.txt"), "--max-digits", "300"}, 1},
        {{"/nonexistent/file.txt"}, 2},
        {{good, "/nonexistent/file.txt"}, 2},
        {{}, 2},
        {{"--format=xml", good}, 2},
        {{"--shard", "3/2", good}, 2},
        {{"--shard", "0/2", good}, 2},
        {{"--shard", "x", good}, 2},
        {{"--threads", "-1", good}, 2},
        {{"--fields-only", "--interior", good}, 2},
        {{"--merge", good}, 2}, // not a JSON report
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const auto& c : cases) {
        const ProgramResult r = gapcheck(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(GapcheckProgram, FormatsCarryTheSameRecords) {
    const std::string file = sample("gaps_mixed.txt");
    const ProgramResult text = gapcheck({"-q", "--fields-only", file});
    const ProgramResult csv = gapcheck({"-q", "--fields-only", "--format=csv", file});
    const ProgramResult json = gapcheck({"-q", "--fields-only", "--format", "json", file});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("23 records: 14 ok, 9 failed, 0 skipped"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("gaps_mixed.txt:17 "), std::string::npos);
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "seq,file,line,layout,gap,start,digits,merit,status,level,reason,seconds");
    // One header line and 23 records.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 24);
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["program"], "gapcheck");
    EXPECT_EQ(doc["records"].size(), 23u);
    EXPECT_EQ(doc["summary"]["failed"], 9);
    // Index 5 is the sixth record, not the sixth line: lines that hold no record are passed over,
    // but the line number reported is still the one in the file.
    EXPECT_EQ(doc["records"][5]["line"], 12);
    EXPECT_EQ(doc["records"][5]["reason"], "six-column head: gap: 1003 is odd");
    // A start this long is still evaluated for its digit count. The level stays at parsed because
    // --fields-only leaves out the primality tests.
    EXPECT_EQ(doc["records"][20]["digits"], 385713);
    EXPECT_EQ(doc["records"][20]["level"], "parsed");
}

// Three shards of two files, merged, give the report of the whole run.
TEST(GapcheckProgram, ShardsMergeIntoTheWholeRun) {
    const std::vector<std::string> files = {sample("gaps_mixed.txt"), sample("allgaps_sample.sql")};
    std::vector<std::string> common = {"-q", "--max-digits", "40", "--format=json"};
    common.insert(common.end(), files.begin(), files.end());
    // Takes its argument by value and puts it in front of the common options, so each call builds
    // a full command line and leaves common unchanged for the next shard.
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        return extra;
    };
    const ProgramResult whole = gapcheck(common);
    std::vector<std::string> parts;
    for (int k = 1; k <= 3; ++k) {
        const ProgramResult r = gapcheck(with({"--shard", std::to_string(k) + "/3"}));
        EXPECT_EQ(r.status, 1); // the mixed file's bad lines fall into every shard
        parts.push_back(write_temp("shard" + std::to_string(k) + ".json", r.out));
    }
    // The shards are handed over in the order 3, 1, 2, so the comparison below holds only if the
    // merge restores the record order of the whole run.
    ProgramResult merged = gapcheck({"--merge", "--format=json", parts[2], parts[0], parts[1]});
    EXPECT_EQ(merged.status, 1) << merged.err;
    auto a = nlohmann::json::parse(whole.out)["records"];
    auto b = nlohmann::json::parse(merged.out)["records"];
    // Unequal sizes end the test here, before the loop can index past the end of b.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 23u + 1141u);
    for (size_t i = 0; i < a.size(); ++i) {
        // The time spent differs from run to run, so it is taken out before the records are
        // compared. Every other field must be equal.
        a[i].erase("seconds");
        b[i].erase("seconds");
        EXPECT_EQ(a[i], b[i]) << i;
    }
    // A missing or doubled shard, or one of another run, is an error.
    EXPECT_EQ(gapcheck({"--merge", parts[0], parts[1]}).status, 2);
    // Three reports, as many as there are shards, but the third shard is missing: counting the
    // files would not be enough.
    EXPECT_EQ(gapcheck({"--merge", parts[0], parts[1], parts[1]}).status, 2);
    // It has the right shard number, 3/3, but comes from one input file instead of two and from
    // other options, so it cannot complete the first two parts.
    const ProgramResult other =
        gapcheck({"-q", "--fields-only", "--format=json", "--shard", "3/3", files[0]});
    const std::string other_path = write_temp("other.json", other.out);
    EXPECT_EQ(gapcheck({"--merge", parts[0], parts[1], other_path}).status, 2);
    const ProgramResult text = gapcheck({"--merge", parts[0], parts[1], parts[2]});
    EXPECT_NE(text.out.find("1164 records:"), std::string::npos) << text.out;
    for (const auto& p : parts) std::remove(p.c_str());
    std::remove(other_path.c_str());
}

// "-" reads standard input, a record file or an SQL dump alike.
TEST(GapcheckProgram, StandardInputTakesRecordsAndDumps) {
    const struct {
        const char* file;
        long lines; // CSV lines: the header and one a record
    } cases[] = {{"gaps_nine.txt", 7}, {"allgaps_sample.sql", 3}, {"gaps_mixed.txt", 3}};
    for (const auto& c : cases) {
        // GAPCHECK_BINARY has to be a string literal, since it is joined to its neighbours at
        // compile time. The shell reports the status of the last command in the pipe, so the
        // status checked is that of gapcheck, not of head.
        const std::string command = "head -n 6 '" + sample(c.file) +
                                    "' | '" GAPCHECK_BINARY "' -q --fields-only --format=csv -";
        const ProgramResult r = run_program("/bin/sh", {"-c", command});
        EXPECT_EQ(r.status, 0) << c.file << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines) << c.file << "\n" << r.out;
    }
}

// Memory follows the records in work, not the file: 96 MB of records of
// 8000 digits each are checked in well under that.
TEST(GapcheckProgram, MemoryStaysBoundedByTheRecords) {
    const std::string path = "/tmp/gapcheck_test_" + std::to_string(getpid()) + "_big.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // The start is 10^7999, written out in 8000 digits. A line takes 8006 bytes, and 12000 of
        // them about 96 MB. The start is composite, which --fields-only does not test.
        const std::string line = "1000 1" + std::string(7999, '0') + "\n";
        for (int i = 0; i < 12000; ++i) out << line;
    }
    const ProgramResult r =
        gapcheck({"-q", "--fields-only", "--threads", "2", "--format=csv", path});
    std::remove(path.c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12001);
    struct rusage usage {};
    // Covers the children that have ended and been waited for, so it must come after the run. The
    // peak is that of the largest single child so far, not a sum, and Linux gives it in KB: the
    // bound is 32 MB.
    getrusage(RUSAGE_CHILDREN, &usage);
#if !defined(__SANITIZE_ADDRESS__)                 // its quarantine keeps freed memory
    EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "KB"; // the file: 96 MB; about 6 MB
#endif
}
