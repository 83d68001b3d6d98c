// The real prime-gap records of tests/data/primegaps: every record of each
// layout is read with the right shape and gives back the start of the gap
// as the table holds it, and the free form's numbers have the digit counts
// of the table.
#include "test_gap.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = std::string(VOXA_DATA_DIR) + "/primegaps/";

// One row of the table gaps: the gap, the digit count of its start and the
// start as written there (in decimal or as an expression).
struct Gap {
    long gap;
    long digits;
    std::string start;
};

// Splits the values of one INSERT line at the commas outside quotes; a
// quoted value loses its quotes ('' inside stands for one quote).
std::vector<std::string> sql_values(const std::string& line) {
    std::vector<std::string> out;
    const std::size_t open = line.find("VALUES(");
    const std::size_t close = line.rfind(");");
    if (open == std::string::npos || close == std::string::npos) return out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = open + 7; i < close; ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\'' && i + 1 < close && line[i + 1] == '\'') {
                cur += '\'';
                ++i;
            } else if (c == '\'') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '\'') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

const std::vector<Gap>& table() {
    static const std::vector<Gap> rows = [] {
        std::vector<Gap> v;
        std::ifstream in(kDir + "allgaps_sample.sql");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("INSERT", 0) != 0) continue;
            const auto f = sql_values(line);
            if (f.size() != 10) continue;
            v.push_back({std::atol(f[0].c_str()), std::atol(f[8].c_str()), f[9]});
        }
        return v;
    }();
    return rows;
}

template <class Keep> std::vector<Gap> rows_where(Keep keep) {
    std::vector<Gap> out;
    for (const auto& g : table())
        if (keep(g)) out.push_back(g);
    return out;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File open_data(const std::string& name) {
    return File(std::fopen((kDir + name).c_str(), "r"));
}

// Every read of a file with one reader until end of input.
struct Read {
    int result;
    std::string text;
};

constexpr std::size_t kCapacity = 4 << 20;

std::vector<Read> read_plain(const std::string& name) {
    std::vector<Read> out;
    File f = open_data(name);
    if (!f) return out;
    std::vector<char> dest(kCapacity);
    for (int r; (r = iGetGapRec(dest.data(), f.get(), dest.size())) != -1;)
        out.push_back({r, dest.data()});
    return out;
}

std::vector<Read> read_ext(const std::string& name) {
    std::vector<Read> out;
    File f = open_data(name);
    if (!f) return out;
    std::vector<char> dest(kCapacity);
    for (;;) {
        const int r = iGetGapRecExt(dest.data(), f.get(), dest.size());
        if (r == 0 && dest[0] == '\0' && std::feof(f.get())) break;
        out.push_back({r, dest.data()});
    }
    return out;
}

// The value of a start as the table writes it.
void start_value(mpz_ptr z, const std::string& start) {
    if (mpz_set_str(z, start.c_str(), 10) == 0) return;
    ASSERT_EQ(iEvalExprMPZ(z, start.c_str()), 0) << start;
    ASSERT_EQ(iGlobalError, 0) << start;
}

// The exact count of decimal digits of z > 0.
long exact_digits(mpz_srcptr z) {
    long d = static_cast<long>(mpz_sizeinbase(z, 10));
    if (d > 1) {
        mpz_t p;
        mpz_init(p);
        mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(d - 1));
        if (mpz_cmpabs(z, p) < 0) --d;
        mpz_clear(p);
    }
    return d;
}

// Checks that reads are the records of rows in order, each with the given
// shape, the gap in the head and the start from column head_width on.
void expect_records(const std::vector<Read>& reads, const std::vector<Gap>& rows, int shape,
                    std::size_t head_width, const std::string& name) {
    ASSERT_EQ(reads.size(), rows.size()) << name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Read& r = reads[i];
        ASSERT_EQ(r.result, shape) << name << " record " << i << ": " << r.text.substr(0, 60);
        ASSERT_GT(r.text.size(), head_width) << name << " record " << i;
        EXPECT_EQ(std::strtol(r.text.c_str(), nullptr, 10), rows[i].gap) << name << " " << i;
        EXPECT_EQ(r.text.substr(head_width), rows[i].start) << name << " record " << i;
    }
}

TEST(GapData, TableIsComplete) {
    ASSERT_EQ(table().size(), 1141u);
    EXPECT_EQ(table().front().gap, 1);
    EXPECT_EQ(table().back().gap, 16045848);
}

TEST(GapData, PlainFortyColumns) {
    const auto rows = rows_where([](const Gap& g) { return g.gap < 10000000; });
    ASSERT_EQ(rows.size(), 1139u);
    expect_records(read_plain("gaps_plain40.txt"), rows, 1, 40, "gaps_plain40.txt");
}

TEST(GapData, SixColumns) {
    const auto rows = rows_where([](const Gap& g) { return g.gap < 1000000; });
    ASSERT_EQ(rows.size(), 1130u);
    expect_records(read_ext("gaps_six.txt"), rows, 6, 40, "gaps_six.txt");
    // The plain reader takes the six-column head as well: its gap field
    // ends at the "*" or blank in column 6.
    expect_records(read_plain("gaps_six.txt"), rows, 1, 40, "gaps_six.txt (plain)");
}

TEST(GapData, NineColumns) {
    expect_records(read_ext("gaps_nine.txt"), table(), 9, 47, "gaps_nine.txt");
}

TEST(GapData, SixColumnsDecimal) {
    const auto rows = rows_where([](const Gap& g) { return g.gap < 1000000 && g.digits <= 3000; });
    ASSERT_EQ(rows.size(), 899u);
    const auto reads = read_ext("gaps_six_decimal.txt");
    ASSERT_EQ(reads.size(), rows.size());
    mpz_t want, got;
    mpz_inits(want, got, nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(reads[i].result, 6) << "record " << i;
        const std::string number = reads[i].text.substr(40);
        EXPECT_EQ(static_cast<long>(number.size()), rows[i].digits) << "record " << i;
        ASSERT_EQ(mpz_set_str(got, number.c_str(), 10), 0) << "record " << i;
        start_value(want, rows[i].start);
        EXPECT_EQ(mpz_cmp(got, want), 0) << "record " << i << ": " << rows[i].start;
    }
    mpz_clears(want, got, nullptr);

    // The plain reader joins these records from column 40 of each
    // continuation line, which is where their text starts: the same records.
    const auto plain = read_plain("gaps_six_decimal.txt");
    ASSERT_EQ(plain.size(), reads.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].result, 1) << "record " << i;
        EXPECT_EQ(plain[i].text, reads[i].text) << "record " << i;
    }
}

TEST(GapData, FreeForm) {
    const auto reads = read_ext("gaps_free.txt");
    const auto& rows = table();
    ASSERT_EQ(reads.size(), rows.size());
    mpz_t z;
    mpz_init(z);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(reads[i].result, 1) << reads[i].text.substr(0, 80);
        EXPECT_EQ(reads[i].text, std::to_string(rows[i].gap) + " " + rows[i].start);
        start_value(z, rows[i].start);
        EXPECT_EQ(exact_digits(z), rows[i].digits) << rows[i].start;
    }
    mpz_clear(z);
}

// The hand-kept file: comments, blank lines, all shapes, split records and
// lines that went wrong. The expected shape of each read, with the start of
// what the reader handed back.
struct MixedRead {
    int result;
    const char* begins;
};

void expect_mixed(const std::vector<Read>& reads, const std::vector<MixedRead>& expected,
                  const char* reader) {
    ASSERT_EQ(reads.size(), expected.size()) << reader;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].result, expected[i].result)
            << reader << " read " << i << ": [" << reads[i].text << "]";
        EXPECT_EQ(reads[i].text.rfind(expected[i].begins, 0), 0u)
            << reader << " read " << i << ": [" << reads[i].text << "]";
    }
}

TEST(GapData, MixedFileExtended) {
    expect_mixed(read_ext("gaps_mixed.txt"),
                 {
                     {0, "# Prime gap records"},
                     {0, "# Source"},
                     {0, "#  gap"},
                     {0, ""},
                     {6, "     1* CFC Euclid"},
                     {6, "     2* CFC AEWestrn"},
                     {6, "     4* CFC Glaisher"}, // trailing blanks
                     {6, "  1000  CFC"},          // trailing carriage return
                     {0, ""},
                     {0, "# --- first"},
                     {6, "   1108 CFC"}, // a 40-column head: read as gap 110
                     {0, "  1003  CFC"}, // an odd gap typed
                     {0, "  1004  CFC"}, // the head cut off
                     {0, "  1006 CFC"},  // a blank lost
                     {6, "\t\t1008  CFC"},
                     {0, "\t\t1010\t\tCFC"},
                     {0, "  1014  cFC"},
                     {0, ""},
                     {0, "# --- decimal"},
                     {6, " 20006  C?D"},
                     {9, "    20020  C?D"},
                     {6, " 20048  C?D"}, // the comment line is joined to it
                     {0, "                                        1037474417"},
                     {0, ""},
                     {0, "# --- free"},
                     {1, "10622 1221663153899"},
                     {1, "29724\t139166347"},
                     {0, "1000 unknown"},
                     {0, "1000 1234567"},
                     {0, ""},
                     {9, "  2332764  C?D"},
                     {9, " 16045848  C?d"},
                     {1, "146138 10^26688"},
                     {0, "# end of file"},
                     {6, "  1012  CFC"}, // the last line, without a line end
                 },
                 "iGetGapRecExt");
}

TEST(GapData, MixedFilePlain) {
    // The plain reader knows the 40-column head only: no free form, no
    // nine-column head, and columns 8 to 10 are not examined.
    expect_mixed(read_plain("gaps_mixed.txt"),
                 {
                     {0, "# Prime gap records"},
                     {0, "# Source"},
                     {0, "#  gap"},
                     {0, "\n"},
                     {1, "     1* CFC Euclid"},
                     {1, "     2* CFC AEWestrn"},
                     {1, "     4* CFC Glaisher"},
                     {1, "  1000  CFC"},
                     {0, "\n"},
                     {0, "# --- first"},
                     {1, "   1108 CFC Be.Nyman 2002  28.91    17  43986327184963729"},
                     {0, "  1003  CFC"},
                     {0, "  1004  CFC"},
                     {0, "  1006 CFC"},
                     {1, "\t\t1008  CFC"},
                     {0, "\t\t1010\t\tCFC"},
                     {1, "  1014  cFC"},
                     {0, "\n"},
                     {0, "# --- decimal"},
                     {1, " 20006  C?D"},
                     {0, "    20020  C?D"},
                     {0, "                                               1049061391"},
                     {1, " 20048  C?D"}, // the comment line adds nothing before column 40
                     {0, "                                        1037474417"},
                     {0, "\n"},
                     {0, "# --- free"},
                     {0, "10622 1221663153899"},
                     {0, "29724\t139166347"},
                     {0, "1000 unknown\n"},
                     {0, "1000 1234567\n"},
                     {0, "  \n"},
                     {0, "  2332764  C?D"},
                     {0, " 16045848  C?d"},
                     {0, "146138 10^26688"},
                     {0, "# end of file"},
                     {1, "  1012  CFC Be.Nyman 2001  26.86    17  22972837749135871"},
                 },
                 "iGetGapRec");
}

} // namespace
