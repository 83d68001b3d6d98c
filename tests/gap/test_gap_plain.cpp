// Plain gap records: the 40-column validator, the reader with its
// continuation lines and destination capacity, and the splitter.
#include "test_gap.h"

#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gaptest::Dest;
using gaptest::digits;
using gaptest::expect_same_reads;
using gaptest::expect_validator;
using gaptest::head40;
using gaptest::LineCase;
using gaptest::put;
using gaptest::Read;
using gaptest::Stream;
using gaptest::with;

TEST(GapRecordValid, ColumnsAndFields) {
    const std::string h = head40("2");
    expect_validator(iRecordValid,
                     {
                         {h + "3", 1, "a record"},
                         {head40("1") + "2", 1, "gap 1"},
                         {head40("3") + "5", 0, "odd gap"},
                         {head40("0") + "5", 0, "gap 0"},
                         {head40("-2") + "5", 0, "negative gap"},
                         {head40("010") + "5", 1, "010 is octal 8"},
                         {head40("009") + "5", 0, "009 reads as 0"},
                         {head40("0x1A") + "5", 1, "hexadecimal 26"},
                         {head40("+4") + "5", 1, "a sign before the gap"},
                         {head40("2", "-5") + "3", 1, "column 20 field -5"},
                         {head40("2", "-300") + "3", 1, "year -300"},
                         {head40("2", "0") + "3", 0, "column 20 field 0"},
                         {head40("2", "x") + "3", 0, "column 20 field not a number"},
                         {head40("2", "1934", "0") + "3", 0, "column 32 field 0"},
                         {head40("2", "1934", "-1") + "3", 0, "column 32 field negative"},
                         {head40("2", "1934", "017") + "3", 1, "column 32 field octal 15"},
                         {with(h, 7, "x") + "3", 0, "column 7 not blank"},
                         {with(h, 7, "\t") + "3", 0, "tab in column 7"},
                         {with(h, 11, "x") + "3", 0, "column 11 not blank"},
                         {with(h, 20, "0") + "3", 0, "column 20 not blank"},
                         {with(h, 38, "1") + "3", 0, "column 38 not blank"},
                         {with(h, 39, "1") + "3", 0, "column 39 not blank"},
                         {with(h, 9, "??") + "3", 1, "columns 8-10 not examined"},
                         {with(h, 12, "_~\\#x@!.") + "3", 1, "columns 12-19 not examined"},
                         {h, 0, "exactly 40 characters"},
                         {h + "\n", 1, "40 characters and a line end"},
                         {h.substr(0, 39) + "\n", 0, "too short"},
                         {"", 0, "empty"},
                         {h + std::string(100000, '9'), 1, "the number field is not examined"},
                     });
}

TEST(GapRecordValid, ReadsOnlyTheFirstFortyColumns) {
    // The column-32 field is blank; strtol on the line itself would skip to
    // column 40 and read the record's number.
    std::string line = head40("2", "1934", "") + "12345";
    EXPECT_EQ(iRecordValid(line.c_str()), 0);
}

// Reads every result of iGetGapRec from text until end of input.
std::vector<Read> read_all(const std::string& text, std::size_t capacity = 1 << 20) {
    Stream s(text);
    std::vector<Read> out;
    for (int i = 0; i < 1000; ++i) {
        Dest d(capacity);
        const int r = iGetGapRec(d.data(), s.get(), d.capacity());
        EXPECT_TRUE(d.guard_intact()) << "wrote past capacity " << capacity;
        out.push_back({r, capacity > 0 ? d.str() : std::string()});
        if (r == -1) break;
    }
    return out;
}

void expect_reads(const std::string& text, const std::vector<Read>& expected,
                  std::size_t capacity = 1 << 20) {
    expect_same_reads(text, read_all(text, capacity), expected);
}

const std::string kBlanks40(40, ' ');

TEST(GapGetRec, SingleLines) {
    const std::string h = head40("2");
    // A record is trimmed; a line that is not a record comes back as read.
    expect_reads(h + "3 \t\r\n# note  \n\n" + h + "5\n",
                 {{1, h + "3"}, {0, "# note  \n"}, {0, "\n"}, {1, h + "5"}, {-1, ""}});
    // The head alone with its line end is a record: the head, trimmed.
    expect_reads(h + "\n", {{1, head40("2").substr(0, 38)}, {-1, ""}});
    expect_reads("", {{-1, ""}});
}

TEST(GapGetRec, FinalLineWithoutLineEnd) {
    const std::string h = head40("4");
    expect_reads(h + "7\n" + h + "11", {{1, h + "7"}, {1, h + "11"}, {-1, ""}});
    expect_reads("# last", {{0, "# last"}, {-1, ""}});
    // The last continuation line may lack its line end too.
    expect_reads(h + "12\\\n" + kBlanks40 + "34", {{1, h + "1234"}, {-1, ""}});
}

TEST(GapGetRec, ContinuationLines) {
    const std::string h = head40("6");
    // Text from column 40 of each continuation line; its first 40 columns
    // are ignored, whatever they hold; each mark ends its line.
    const std::string junk40 = "ignored: any text up to column forty....";
    ASSERT_EQ(junk40.size(), 40u);
    expect_reads(h + "123\\ dropped\n" + junk40 + "456~\n" + kBlanks40 + "789_x\n" + kBlanks40 +
                     "0 \n" + h + "9\n",
                 {{1, h + "1234567890"}, {1, h + "9"}, {-1, ""}});
    // A continuation line of 40 characters or fewer adds nothing; one of 24
    // or fewer holds no mark, so it ends the record.
    expect_reads(h + "1\\\n" + kBlanks40 + "\\\n" + std::string(30, ' ') + "~\n" + "short \\\n" +
                     h + "3\n",
                 {{1, h + "1"}, {1, h + "3"}, {-1, ""}});
    // End of input inside a continued record: -1, the part joined so far.
    expect_reads(h + "12\\\n" + kBlanks40 + "34\\\n", {{-1, h + "1234"}});
}

TEST(GapGetRec, MarksInTheHead) {
    // From column 24 on a mark cuts the head and the next line continues it;
    // before column 24 (the finder's field) it is just text.
    std::string h = head40("8");
    put(h, 26, "~");
    expect_reads(h + "5\n" + kBlanks40 + "77\n", {{1, h.substr(0, 26) + "77"}, {-1, ""}});
    h = head40("8");
    put(h, 12, "Be_Ny\\m~");
    expect_reads(h + "5\n" + kBlanks40 + "77\n", {{1, h + "5"}, {0, kBlanks40 + "77\n"}, {-1, ""}});
    // A mark in the number field goes at any position.
    expect_reads(head40("8") + "5_\n" + kBlanks40 + "77\n", {{1, head40("8") + "577"}, {-1, ""}});
}

TEST(GapGetRec, CapacityIsNeverPassed) {
    const std::string h = head40("10");
    const std::string rec = h + "123456";
    const std::string next = head40("12") + "7";
    // Fits exactly with its terminator; one byte less gives -2 with the part
    // that fit, and the next call reads the next record.
    expect_reads(rec + "\n" + next + "\n", {{1, rec}, {1, next}, {-1, ""}}, rec.size() + 1);
    expect_reads(rec + "\n" + next + "\n",
                 {{-2, rec.substr(0, rec.size() - 1)}, {1, next}, {-1, ""}}, rec.size());
    // A continued record outgrows the destination: its remaining lines are
    // read and dropped.
    const std::string cont = h + "11\\\n" + kBlanks40 + "22\\\n" + kBlanks40 + "33~\n" + kBlanks40 +
                             "44\n" + next + "\n";
    expect_reads(cont, {{1, h + "11223344"}, {1, next}, {-1, ""}}, h.size() + 9);
    expect_reads(cont, {{-2, h + "1122"}, {1, next}, {-1, ""}}, h.size() + 5);
    expect_reads(cont, {{-2, h.substr(0, 9)}, {-2, next.substr(0, 9)}, {-1, ""}}, 10);
    // End of input while dropping: end of input wins.
    expect_reads(h + "11\\\n" + kBlanks40 + "22\\\n", {{-1, h.substr(0, 9)}}, 10);
    // A line that is not a record and does not fit.
    const std::string note = "# a comment line longer than the records here\n";
    expect_reads(note + next + "\n", {{-2, note.substr(0, 44)}, {1, next}, {-1, ""}}, 45);
}

TEST(GapGetRec, CapacityZeroWritesNothing) {
    const std::string rec = head40("2") + "3";
    Stream s(rec + "\n# x\n");
    Dest d(0);
    EXPECT_EQ(iGetGapRec(d.data(), s.get(), 0), -2);
    EXPECT_EQ(iGetGapRec(d.data(), s.get(), 0), -2);
    EXPECT_EQ(iGetGapRec(d.data(), s.get(), 0), -1);
    EXPECT_TRUE(d.guard_intact());
}

TEST(GapGetRec, LongLinesComeInPieces) {
    // The 32000-byte line buffer: a longer line is read as pieces of 31999
    // bytes, each a line of its own.
    const std::string h = head40("14");
    const std::string number = digits(40000);
    const std::string first = (h + number).substr(0, 31999);
    const std::string rest = (h + number).substr(31999) + "\n";
    expect_reads(h + number + "\n", {{1, first}, {0, rest}, {-1, ""}});
}

// The line buffer is made on the first call: in a fresh process whose
// address space is used up, the reader ends the program with its message.
// (The sanitizer's allocator does not give null back, and its shadow memory
// does not live under an address-space limit: not there.)
#if !defined(__SANITIZE_ADDRESS__)
void* volatile memory_sink;

void exhaust_memory_then_read() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (1 << 20);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    // Chain the blocks so that the allocations cannot be optimised away.
    void** chain = nullptr;
    for (std::size_t block = 1 << 20; block >= sizeof(void*); block /= 2) {
        while (void** p = static_cast<void**>(std::malloc(block))) {
            *p = chain;
            chain = p;
        }
    }
    memory_sink = chain;
    char dest[64] = "x";
    iGetGapRec(dest, stdin, sizeof dest);
    std::fprintf(stderr, "returned, dest [%s]\n", dest);
    std::exit(0);
}

TEST(GapGetRecDeathTest, NoRoomForTheLineBuffer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exhaust_memory_then_read(), testing::ExitedWithCode(1),
                "\n ERROR: malloc failed in iGetGapRec\\.\n");
}
#endif

// Destination size of vGapCont for a trimmed source of len characters.
std::size_t cont_size(std::size_t len) {
    if (len <= 240) return len + 1;
    return len + 42 * ((len - 240 + 199) / 200) + 1;
}

// Destinations start filled with a non-zero byte, so that a missing
// terminator shows (a zero-filled buffer would supply one).
constexpr char kFill = '@';

TEST(GapCont, SplitsAtTwoHundredCharacters) {
    const std::string h = head40("16");
    const std::string s240 = h + digits(200);
    std::string src = s240 + " \t\n";
    std::vector<char> dest(cont_size(240), kFill);
    vGapCont(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), s240);
    EXPECT_EQ(std::string(src.c_str()), s240) << "the source is trimmed in place";

    src = s240 + "7";
    dest.assign(cont_size(241), kFill);
    vGapCont(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), s240 + "\\\n" + kBlanks40 + "7");

    const std::string d = digits(600, 3);
    src = h + d;
    dest.assign(cont_size(640), kFill);
    vGapCont(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), h + d.substr(0, 200) + "\\\n" + kBlanks40 +
                                            d.substr(200, 200) + "\\\n" + kBlanks40 +
                                            d.substr(400));
}

TEST(GapCont, RoundTripThroughTheReader) {
    const std::string h = head40("18");
    for (std::size_t n : {1u, 199u, 200u, 201u, 400u, 401u, 1000u, 4321u, 31900u, 60000u}) {
        const std::string rec = h + digits(n, static_cast<unsigned>(n));
        std::string src = rec + "  \r\n";
        // Exactly the documented size, on the heap: the sanitizer build sees
        // any byte written beyond it.
        std::vector<char> dest(cont_size(rec.size()), kFill);
        vGapCont(dest.data(), src.data());
        ASSERT_EQ(dest.back(), '\0') << n; // the terminator, in the last byte
        const std::string written(dest.data());
        EXPECT_EQ(written.size() + 1, dest.size()) << n;
        expect_reads(written + "\n", {{1, rec}, {-1, ""}});
        expect_reads(written, {{1, rec}, {-1, ""}});
    }
}

TEST(GapCont, ShortRecordsAndWhiteSpace) {
    std::string src = "  \t\n";
    char dest[8] = "xxxxxxx";
    vGapCont(dest, src.data());
    EXPECT_STREQ(dest, "");
    src = "abc \n";
    vGapCont(dest, src.data());
    EXPECT_STREQ(dest, "abc");
}

} // namespace
