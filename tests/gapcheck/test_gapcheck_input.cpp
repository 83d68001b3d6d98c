// Robustness of the input: truncated, binary and mutated copies of the real
// samples are read record by record, every bad line reported with its line
// number and a reason, and nothing is lost or crashes; the SQL dump runs
// only what a dump of the table needs.
#include "gapcheck_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

using namespace gapcheck;
using namespace gapcheck_test;

namespace {

// Binary mode keeps each byte as stored, so offsets and cuts in the tests are true file positions.
// A file that can't be opened gives an empty string, and the callers need non-empty text because
// they subtract from its size or divide by it.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(GapcheckInput, TruncatedFilesEndCleanly) {
    for (const char* name : {"gaps_six_decimal.txt", "gaps_nine.txt", "allgaps_sample.sql"}) {
        const std::string text = slurp(sample(name));
        const bool sql = std::string(name).ends_with(".sql");
        for (size_t cut :
             {size_t{1}, size_t{100}, text.size() / 3, text.size() / 2 + 7, text.size() - 1}) {
            // Only the prefix of cut bytes reaches the reader, so a cut may fall inside a record
            // or an SQL statement. A short prefix may give no items, and the loop then has nothing
            // to check.
            const auto items = read_text(text.substr(0, cut), sql);
            for (const auto& i : items) {
                EXPECT_GT(i.line, 0u);
                if (!i.read) {
                    EXPECT_FALSE(i.reason.empty()) << name << " " << cut;
                }
            }
        }
    }
    // A record cut inside its continuation lines.
    const std::string text = slurp(sample("gaps_six_decimal.txt"));
    // The search starts deep in the file so that many whole records come before the cut. The
    // sample must have a continued line after offset 100000, since npos + 2 would wrap round to 1.
    const size_t mark = text.find("\\\n", 100000);
    // Adding 2 keeps both the backslash and its line end: the text stops just where a continuation
    // line is due.
    const auto items = read_text(text.substr(0, mark + 2));
    ASSERT_FALSE(items.empty());
    // The unfinished record still comes out as the last item, marked unread, rather than being
    // dropped.
    EXPECT_FALSE(items.back().read);
    EXPECT_NE(items.back().reason.find("end of file inside the record"), std::string::npos)
        << items.back().reason;
}

TEST(GapcheckInput, BinaryLinesAreReportedOneByOne) {
    std::string text = "     4* CFC Glaisher 1877   2.06     1  7\n";
    // The length 10 is given because the text holds NUL bytes, at which a plain C string would
    // end. The literal is split after \x7f because the E would otherwise be taken as another
    // hexadecimal digit.
    text += std::string("\x7f"
                        "ELF\x02\x01\x01\0\0\0",
                        10) +
            "\n";
    // Two blanks stand before the 0x01 byte, and the message expected below calls its place column
    // 2, so columns count from 0.
    text += "  \x01\x02\xff\xfe garbage\n";
    text += "    26  CFC DHLehmer 1957   3.33     4  2477\n";
    const auto items = read_text(text);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].read);
    EXPECT_EQ(items[1].line, 2u);
    EXPECT_NE(items[1].reason.find("binary data"), std::string::npos) << items[1].reason;
    EXPECT_NE(items[2].reason.find("binary data: byte 0x01 at column 2"), std::string::npos)
        << items[2].reason;
    EXPECT_TRUE(items[3].read);
    EXPECT_EQ(items[3].line, 4u);
}

// Random byte changes, deletions and line swaps of the samples: every item
// of the mutated file is read, bad ones with a reason, and checking them
// (without the costly primality tests) gives each a status.
TEST(GapcheckInput, MutatedSamplesAreReadRecordByRecord) {
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 rng(20260101);
    for (const char* name :
         {"gaps_mixed.txt", "gaps_nine.txt", "gaps_six.txt", "allgaps_sample.sql"}) {
        const std::string original = slurp(sample(name));
        const bool sql = std::string(name).ends_with(".sql");
        // The item count of the undamaged sample is the baseline for the loss check below.
        const size_t whole = read_text(original, sql).size();
        for (int round = 0; round < 8; ++round) {
            std::string text = original;
            for (int m = 0; m < 40; ++m) {
                const size_t at = rng() % text.size();
                switch (rng() % 4) {
                case 0:
                    text[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    // The literal has 28 characters, so index 28 picks its terminator and a NUL
                    // byte can be inserted too.
                    text.insert(at, 1, "0123456789#*^!/-+() \t\n\\_~C.'"[rng() % 29]);
                    break;
                case 3:
                    // Copies up to 59 bytes from a random place, which may carry line ends and so
                    // split or join records.
                    text.insert(at, text.substr(rng() % text.size(), rng() % 60));
                    break;
                }
            }
            const auto items = read_text(text, sql);
            // Each change touches at most two records (or joins a few lines).
            EXPECT_GT(items.size() + 160, whole) << name;
            // results[i] belongs to items[i], whichever thread checked it, so the loop can compare
            // them by index.
            const auto results = check_all(items, fields_only());
            for (size_t i = 0; i < items.size(); ++i) {
                if (!items[i].read) {
                    EXPECT_FALSE(items[i].reason.empty());
                    EXPECT_EQ(results[i].status, Status::fail);
                }
                // This also covers items that were read well but did not pass the field checks.
                if (results[i].status != Status::ok) {
                    EXPECT_FALSE(results[i].reason.empty());
                }
            }
        }
    }
}

TEST(GapcheckInput, SqlRunsOnlyWhatADumpNeeds) {
    const std::string create =
        "CREATE TABLE gaps (gapsize INTEGER,ismax BOOLEAN,primecat TEXT,isfirst TEXT,gapcert "
        "TEXT,discoverer TEXT,year INTEGER,merit REAL,primedigits INTEGER,startprime BLOB);\n";
    // A consistent row: 7 and 11 are neighbouring primes, the gap is 4, and 4 / ln 7 is 2.0556.
    const std::string row =
        "INSERT INTO gaps VALUES(4,1,'C','F','C','Glaisher',1877,2.0556,1,'7');\n";
    const struct {
        std::string sql;
        size_t items;
        const char* reason; // of the first bad item, "" when all are read
    } cases[] = {
        {create + row, 1, ""},
        {row, 1, ""}, // no CREATE TABLE: the list's table is made
        {"PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n" + create + row + "COMMIT;\n", 1, ""},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,2.0556,1,'7'),\n"
                  "(6,1,'C','F','C','G',1877,1.9136,2,'23');\n",
         2, ""},
        {create + "ATTACH DATABASE '/tmp/gapcheck_attack.db' AS x;\n" + row, 2, "not authorized"},
        {create + "INSERT INTO gaps SELECT * FROM gaps;\n" + row, 2, "SQL statement:"},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,2.0556,1,'7);\n" + row, 2,
         "incomplete, the next one begins at line 3"},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,2.0556,1,randomblob(9));\n", 1,
         "not authorized"},
        {create + "CREATE TABLE other (a);\n" + row, 2, "not authorized"},
        {create + "DROP TABLE gaps;\n" + row, 2, "not authorized"},
        {create + "INSERT INTO gaps VALUES(4,1,'C'", 1, "cut off at the end of the file"},
        {create + "INSERT INTO gaps VALUES(5,1,'C','F','C','G',1877,2.0556,1,'7');\n", 1,
         "gapsize"},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,'x',1,'7');\n", 1, "merit"},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,2.0556,'one','7');\n", 1,
         "primedigits"},
        {create + "INSERT INTO gaps VALUES(4,1,'C','F','C','G',1877,2.0556,1,NULL);\n", 1,
         "startprime"},
        {create + "INSERT INTO gaps VALUES(4,1);\n", 1, "SQL statement"},
        {create + "this is not sql;\n" + row, 2, "SQL statement"},
    };
    for (const auto& c : cases) {
        const auto items = read_text(c.sql, true);
        // Must stop the test on a mismatch, since items[0] is used below and each case expects at
        // least one item.
        ASSERT_EQ(items.size(), c.items) << c.sql;
        const std::string reason = c.reason;
        bool all = true;
        for (const auto& i : items) all = all && i.read;
        if (reason.empty()) {
            EXPECT_TRUE(all) << c.sql << (items.empty() ? "" : items[0].reason);
        } else {
            // The bad statement comes before the good row in each failing case, so its item is the
            // first.
            ASSERT_FALSE(items[0].read) << c.sql;
            EXPECT_NE(items[0].reason.find(reason), std::string::npos) << c.sql << items[0].reason;
        }
    }
    // Opening for reading does not create the file, so this shows that the ATTACH case left
    // nothing on disk.
    EXPECT_FALSE(std::ifstream("/tmp/gapcheck_attack.db").good());
}
