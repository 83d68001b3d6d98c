// Extended gap records: the three shapes and the free form's size check,
// the reader that joins lines after their leading white space, and the
// splitter.
#include "test_gap.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using gaptest::Dest;
using gaptest::digits;
using gaptest::expect_same_reads;
using gaptest::expect_validator;
using gaptest::head6;
using gaptest::head9;
using gaptest::LineCase;
using gaptest::put;
using gaptest::Read;
using gaptest::Stream;
using gaptest::with;

void expect_shapes(const std::vector<LineCase>& cases) {
    expect_validator(iRecordValidExt, cases);
}

TEST(GapRecordValidExt, SixColumnHead) {
    const std::string h = head6("2");
    expect_shapes({
        {h + "3", 6, "a record"},
        {head6("1") + "2", 6, "gap 1"},
        {head6("999998") + "7", 6, "six-digit gap"},
        {head6("3") + "7", 0, "odd gap, and odd again as a free form"},
        {head6("0") + "7", 0, "gap 0"},
        {head6("010") + "7", 6, "base 10: 010 is ten"},
        {head6("0x10") + "7", 0, "base 10: 0x10 reads as 0"},
        {head6("2", "0") + "3", 0, "digit count 0"},
        {head6("2", "09") + "3", 6, "digit count 09 is nine"},
        {with(h, 6, "7") + "3", 6, "column 6 not examined (the gap field is 0-5)"},
        {with(h, 7, "x") + "3", 0, "column 7"},
        {with(h, 8, "c") + "3", 0, "lower-case c in column 8"},
        {with(h, 11, "x") + "3", 0, "column 11"},
        {with(h, 20, "1") + "3", 0, "column 20"},
        {with(h, 29, ",") + "3", 0, "no decimal point in column 29"},
        {with(h, 38, "1") + "3", 0, "column 38"},
        {with(h, 39, "1") + "3", 0, "column 39"},
        {with(h, 21, "abcd") + "3", 6, "the column 20 field is not read"},
        {h, 0, "exactly 40 characters"},
        {h + "\n", 6, "40 characters and a line end"},
    });
}

TEST(GapRecordValidExt, NineColumnHead) {
    const std::string h = head9("16045848");
    expect_shapes({
        {h + "1217 * 888887# / 23# - 7636494", 9, "a record"},
        {head9("1") + "2", 9, "gap 1"},
        {head9("999999998") + "2", 9, "nine-digit gap"},
        {head9("7") + "2", 0, "odd gap"},
        {head9("0") + "2", 0, "gap 0"},
        {head9("2", "0") + "3", 0, "digit count 0"},
        {with(h, 10, "x") + "2", 0, "column 10"},
        {with(h, 11, "c") + "2", 0, "lower-case c"},
        {with(h, 14, "x") + "2", 0, "column 14"},
        {with(h, 23, "x") + "2", 0, "column 23"},
        {with(h, 32, "x") + "2", 0, "no decimal point in column 32"},
        {with(h, 45, "1") + "2", 0, "column 45"},
        {with(h, 46, "1") + "2", 0, "column 46"},
        {h, 9, "47 characters, no number"},
        {h.substr(0, 46), 0, "46 characters"},
        {h.substr(0, 46) + "\n", 0, "46 characters and a line end in column 46"},
    });
}

TEST(GapRecordValidExt, FreeFormGap) {
    expect_shapes({
        {"1 2", 1, "gap 1: the bound is below zero"},
        {"2 3", 1, "gap 2"},
        {"2.4 3", 1, "2.4 rounds to 2"},
        {"2.6 3", 0, "2.6 rounds to 3"},
        {"0.5 2", 0, "below 1"},
        {"-2 3", 0, "negative"},
        {"3 5", 0, "odd"},
        {"1e2 10000", 1, "strtod's exponent: 100"},
        {" \t100 10000", 1, "white space before the gap"},
        {"nan 5", 0, "a NaN gap"},
        {"inf 5", 0, "an infinite gap"},
        {"999999999.6 10^14000", 0, "above 999999999.5"},
        {"999999999.5 10^14000", 1, "999999999.5 rounds to 10^9"},
        {"999999999.5 10^13000", 0, "10^9 needs about 13736 digits"},
        {"", 0, "empty"},
        {"   ", 0, "blank"},
        {"x 5", 0, "no gap"},
    });
}

TEST(GapRecordValidExt, FreeFormNumber) {
    expect_shapes({
        {"100 100", 0, "3 digits for gap 100 (T about 4.43)"},
        {"100 10000", 1, "5 digits"},
        {"100 +10000", 1, "a plus sign"},
        {"100 + 10000", 1, "a plus sign and a blank"},
        {"100 0x2710", 1, "mpz_set_str base 0: hexadecimal"},
        {"100 10 000", 1, "mpz_set_str skips blanks"},
        {"100 -10000", 1, "negative: its digits count"},
        {"1000 1000000000000", 0, "13 digits for gap 1000 (T about 14.32)"},
        {"1000 100000000000000", 1, "15 digits"},
        {"1000 10^12", 0, "13 digits as an expression"},
        {"1000 10^14", 1, "15 digits as an expression"},
        {"1000 10**14", 1, "** is a power"},
        {"10622 1221663153899 * 337#  / 210 - 1094", 1, "a real expression"},
        {"29724\t139166347 * 1063# / 7# - 10886", 1, "a tab after the gap"},
        {"100 10^", 0, "syntax error"},
        {"1000 unknown", 0, "not a number"},
        {"1000", 0, "no number"},
        {"1000   ", 0, "only blanks after the gap"},
        {"2 sqrt(-4)", 1, "evaluation error: judged on the value 1"},
        {"100 sqrt(-4)", 0, "evaluation error: 1 is too small for gap 100"},
        {"1 2\\", 0, "a free form with a continuation mark"},
    });
}

// The bound T(g) = log10(e) sqrt(g) + log10(g)/2 + log10(0.122985) against
// GMP's digit count d (exact or one too many): a number of ceil(T) digits
// passes, one of ceil(T) - 2 digits fails whatever GMP counts, and for
// ceil(T) - 1 digits the answer is that of T <= d with GMP's count.
// A free-form number written as an expression is evaluated only when its
// work is bounded (3 million digits, nextprime up to 2000 bits): one short
// line must not stall a reader for seconds or minutes. Each refusal costs
// a size estimate, no evaluation; a suite that hangs here is the fault.
TEST(GapRecordValidExt, UnboundedWorkIsRefused) {
    std::string many_searches = "1000 0";
    for (int i = 0; i < 20; ++i) many_searches += " + nextprime(2^1999)";
    const std::vector<LineCase> refused = {
        {"2 10^(10^9)", 0, "a billion digits"},
        {"2 3^(2^31)", 0, "a power beyond the limit"},
        {"2 (2^30)#", 0, "a primorial beyond the limit"},
        {"1000 nextprime(10^100000)", 0, "a search from a 100001-digit number"},
        {"1000 nextprime(2^3000)", 0, "a search above 2000 bits"},
        {many_searches, 0, "the searches' work together"},
        {"2 fib(10^9)", 0, "a Fibonacci number beyond the limit"},
        {"2 10^3000001", 0, "one digit beyond the limit"},
        {"2 (10^1600000)^2", 0, "a product beyond the limit"},
        {"2 random(10^9)", 0, "a random number beyond the limit"},
    };
    expect_shapes(refused);
    expect_shapes({
        {"2 10^2999999", 1, "3 million digits"},
        {"2 nextprime(2^1999)", 1, "one search of 2000 bits"},
        {"2 12!!", 1, "refused by the evaluator's own bound, judged on the value 1"},
        {"1000 2^(10^30) rem 1000003 + 10^20", 1, "a modular power"},
    });
    // The reader hands each such line back as no record and goes on.
    std::string text;
    for (const auto& c : refused) text += c.line + "\n";
    text += "2 3\n";
    Stream s(text);
    Dest d(2000);
    for (const auto& c : refused) {
        EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), d.capacity()), 0) << c.why;
        EXPECT_EQ(d.str(), c.line);
    }
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), d.capacity()), 1);
}

TEST(GapRecordValidExt, SizeCheckAtItsThreshold) {
    const double log10e = 0.43429448190325182765;
    int checked = 0;
    for (long g = 2; g <= 200000; g = g < 100 ? g + 2 : g * 5 / 4 / 2 * 2) {
        const double t =
            log10e * std::sqrt(double(g)) + 0.5 * std::log10(double(g)) + std::log10(0.122985);
        const double c = std::ceil(t);
        if (c - t < 1e-6 || t - std::floor(t) < 1e-6 || c < 3) continue; // too close to call
        const auto line = [&](long n) { return std::to_string(g) + " 10^" + std::to_string(n); };
        EXPECT_EQ(iRecordValidExt(line(long(c) - 1).c_str()), 1) << line(long(c) - 1);
        EXPECT_EQ(iRecordValidExt(line(long(c) - 3).c_str()), 0) << line(long(c) - 3);
        // ceil(T) - 1 digits: 10^(ceil(T) - 2) written in decimal.
        const std::string n = "1" + std::string(std::size_t(c) - 2, '0');
        mpz_t z;
        mpz_init_set_str(z, n.c_str(), 10);
        const int expected = t <= double(mpz_sizeinbase(z, 10)) ? 1 : 0;
        mpz_clear(z);
        EXPECT_EQ(iRecordValidExt((std::to_string(g) + " " + n).c_str()), expected) << g;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Reads results until end of input is reached and reported.
std::vector<Read> read_until_end(const std::string& text, std::size_t capacity = 3000000) {
    Stream s(text);
    std::vector<Read> out;
    for (int i = 0; i < 1000; ++i) {
        Dest d(capacity);
        const int r = iGetGapRecExt(d.data(), s.get(), d.capacity());
        EXPECT_TRUE(d.guard_intact()) << "wrote past capacity " << capacity;
        const std::string got = capacity > 0 ? d.str() : std::string();
        // At end of input a read gives 0 and an empty destination; count
        // it once, as the end.
        const bool at_end = std::feof(s.get()) && r == 0 && got.empty();
        out.push_back({r, got});
        if (at_end) break;
    }
    return out;
}

void expect_reads(const std::string& text, const std::vector<Read>& expected,
                  std::size_t capacity = 3000000) {
    expect_same_reads(text, read_until_end(text, capacity), expected);
}

TEST(GapGetRecExt, SingleLines) {
    const std::string h6 = head6("2"), h9 = head9("4");
    expect_reads(h6 + "3 \r\n" + h9 + "7\n# note  \n\n1 2\n",
                 {{6, h6 + "3"}, {9, h9 + "7"}, {0, "# note"}, {0, ""}, {1, "1 2"}, {0, ""}});
    // The line end is trimmed before validation: a head of 40 characters
    // alone is not a record here.
    expect_reads(h6 + "\n", {{0, h6.substr(0, 38)}, {0, ""}});
    expect_reads("", {{0, ""}});
}

TEST(GapGetRecExt, FinalLineWithoutLineEnd) {
    const std::string h = head6("4");
    expect_reads(h + "7\n" + h + "11", {{6, h + "7"}, {6, h + "11"}, {0, ""}});
    expect_reads("100 10000", {{1, "100 10000"}, {0, ""}});
    expect_reads("# last", {{0, "# last"}, {0, ""}});
    expect_reads(h + "12\\\n     34", {{6, h + "1234"}, {0, ""}});
}

TEST(GapGetRecExt, ContinuationLines) {
    const std::string h = head9("6");
    // Joined after the leading blanks and control characters, at whatever
    // column the text starts; a mark ends the text; the search for a mark
    // covers the record joined so far.
    expect_reads(h + "123\\ dropped\n" + " \t\x01" + "456~x\n" + "789_\n" + "     0 \n" + h + "9\n",
                 {{9, h + "1234567890"}, {9, h + "9"}, {0, ""}});
    // Blanks before a mark stay inside the record.
    expect_reads(h + "12  \\\n  34\n", {{9, h + "12  34"}, {0, ""}});
    // A continuation line of white space only ends the record, whose own
    // trailing blanks then go.
    expect_reads(h + "12  \\\n \t \n", {{9, h + "12"}, {0, ""}});
    // End of input inside a continued record: 0 with an empty destination.
    expect_reads(h + "12\\\n34\\\n", {{0, ""}});
    // A free-form record is never continued: the mark makes it no record.
    expect_reads("1 2\\\n4 5\n", {{0, "1 2\\"}, {1, "4 5"}, {0, ""}});
}

TEST(GapGetRecExt, MarksInTheHead) {
    // Column 24 on: a mark in the year field cuts the head.
    std::string h = head6("8");
    put(h, 24, "~");
    expect_reads(h + "5\n77\n", {{6, h.substr(0, 24) + "77"}, {0, ""}});
    // Before column 24 a mark is text.
    h = head6("8");
    put(h, 12, "Be_Ny\\m~");
    expect_reads(h + "5\n77\n", {{6, h + "5"}, {0, "77"}, {0, ""}});
}

TEST(GapGetRecExt, CapacityIsNeverPassed) {
    const std::string h = head6("10");
    const std::string rec = h + "123456";
    const std::string next = head6("12") + "7";
    expect_reads(rec + "\n" + next + "\n", {{6, rec}, {6, next}, {0, ""}}, rec.size() + 1);
    expect_reads(rec + "\n" + next + "\n",
                 {{-2, rec.substr(0, rec.size() - 1)}, {6, next}, {0, ""}}, rec.size());
    // White space beyond the room is trimmed anyway: the record fits.
    expect_reads(rec + "    \r\n" + next + "\n", {{6, rec}, {6, next}, {0, ""}}, rec.size() + 1);
    // A continued record outgrows the destination; its remaining lines are
    // read and dropped.
    const std::string cont = h + "11\\\n  22\\\n  33~\n  44\n" + next + "\n";
    expect_reads(cont, {{6, h + "11223344"}, {6, next}, {0, ""}}, h.size() + 9);
    expect_reads(cont, {{-2, h + "1122"}, {6, next}, {0, ""}}, h.size() + 5);
    expect_reads(cont, {{-2, h + "112"}, {6, next}, {0, ""}}, h.size() + 4);
    // The first line does not fit, and its mark lies beyond the room.
    expect_reads(cont, {{-2, h + "1"}, {6, next}, {0, ""}}, h.size() + 2);
    // The mark is the only byte beyond the room: the record fits up to it
    // and goes on (here with an empty line).
    expect_reads(h + "11\\\n  \n" + next + "\n", {{6, h + "11"}, {6, next}, {0, ""}}, h.size() + 3);
    // End of input while dropping.
    expect_reads(h + "11\\\n  22\\\n", {{0, ""}}, h.size() + 2);
    // Lines that are no records, and free-form records, that do not fit.
    const std::string note = "# a comment line longer than the records here\n";
    expect_reads(note + next + "\n", {{-2, note.substr(0, 44)}, {6, next}, {0, ""}}, 45);
    expect_reads("100 10000\n" + next + "\n", {{-2, "100 1"}, {-2, next.substr(0, 5)}, {0, ""}}, 6);
}

TEST(GapGetRecExt, CapacityZeroWritesNothing) {
    Stream s(head6("2") + "3\n# x\n\n");
    Dest d(0);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), 0), -2);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), 0), -2);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), 0), -2);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), 0), 0);
    EXPECT_TRUE(d.guard_intact());
}

TEST(GapGetRecExt, LongLinesComeInPieces) {
    // Lines are read in pieces of at most 1000999 bytes, each a line.
    const std::string h = head6("14");
    const std::string number = digits(1200000);
    const std::string line = h + number;
    expect_reads(line + "\n", {{6, line.substr(0, 1000999)}, {0, line.substr(1000999)}, {0, ""}});
    // A continuation line of more than a piece: the rest is the next line.
    const std::string cont = h + "1\\\n" + number + "\n";
    expect_reads(cont,
                 {{6, h + "1" + number.substr(0, 1000999)}, {0, number.substr(1000999)}, {0, ""}});
}

// Destination size of vGapContExt for a trimmed source of len characters
// and head width n.
std::size_t cont_size(std::size_t len, std::size_t n) {
    if (len <= n + 200) return len + 1;
    return len + (2 + n) * ((len - n - 200 + 199) / 200) + 1;
}

// Destinations start filled with a non-zero byte, so that a missing
// terminator shows (a zero-filled buffer would supply one).
constexpr char kFill = '@';

TEST(GapContExt, SplitsAfterTheHead) {
    const std::string h9 = head9("16");
    const std::string s247 = h9 + digits(200);
    std::string src = s247 + " \n";
    std::vector<char> dest(cont_size(247, 47), kFill);
    vGapContExt(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), s247);

    src = s247 + "7";
    dest.assign(cont_size(248, 47), kFill);
    vGapContExt(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), s247 + "\\\n" + std::string(47, ' ') + "7");

    const std::string s240 = head6("16") + digits(200);
    src = s240 + "7";
    dest.assign(cont_size(241, 40), kFill);
    vGapContExt(dest.data(), src.data());
    EXPECT_EQ(std::string(dest.data()), s240 + "\\\n" + std::string(40, ' ') + "7");

    // Not a record: an empty destination, the source left alone.
    src = "# comment  ";
    char small[4] = "xyz";
    vGapContExt(small, src.data());
    EXPECT_STREQ(small, "");
    EXPECT_EQ(src, "# comment  ");
}

TEST(GapContExt, RoundTripThroughTheReader) {
    for (const std::string& h : {head6("18"), head9("1800")}) {
        const std::size_t n = h.size();
        for (std::size_t len : {1u, 199u, 200u, 201u, 400u, 401u, 1000u, 4321u, 100000u}) {
            const std::string rec = h + digits(len, static_cast<unsigned>(len));
            std::string src = rec + " \t\r\n";
            std::vector<char> dest(cont_size(rec.size(), n), kFill);
            vGapContExt(dest.data(), src.data());
            ASSERT_EQ(dest.back(), '\0') << len; // the terminator, in the last byte
            const std::string written(dest.data());
            EXPECT_EQ(written.size() + 1, dest.size()) << len;
            const int shape = n == 47 ? 9 : 6;
            expect_reads(written + "\n", {{shape, rec}, {0, ""}});
            expect_reads(written, {{shape, rec}, {0, ""}});
        }
    }
}

TEST(GapContExt, FreeFormIsSplitButNotReadBack) {
    const std::string rec = "2 " + digits(300);
    std::string src = rec;
    std::vector<char> dest(cont_size(rec.size(), 40), kFill);
    vGapContExt(dest.data(), src.data());
    const std::string written(dest.data());
    EXPECT_EQ(written, rec.substr(0, 240) + "\\\n" + std::string(40, ' ') + rec.substr(240));
    expect_reads(
        written + "\n",
        {{0, rec.substr(0, 240) + "\\"}, {0, std::string(40, ' ') + rec.substr(240)}, {0, ""}});
}

} // namespace
