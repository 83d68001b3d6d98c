// Test helper: the reference tables in tests/data/reference, computed once with
// an independent tool (scripts/gen_reference.py). A data line holds the
// columns that say where the values were taken (x, and the precision for the
// multiprecision table), then the five values Li, HL2, HL3, HL4 and R as
// decimal texts; empty lines and lines that start with '#' are comments.
#ifndef VOXA_TESTS_REFERENCE_DATA_H
#define VOXA_TESTS_REFERENCE_DATA_H

#include <gmp.h>
#include <mpfr.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VOXA_DATA_DIR
#error "VOXA_DATA_DIR must name the test data folder"
#endif

// The data rows of a table at path whose empty lines and lines that start
// with '#' are comments: read(stream, row) reads one line into a row; a line
// that does not read whole is left out.
template <class Row, class Read> std::vector<Row> read_table_rows(const char* path, Read read) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Row r;
        read(s, r);
        if (s) rows.push_back(r);
    }
    return rows;
}

// The data rows of a reference table: read_head(stream, row) reads a line's
// leading columns into the row; the five value texts follow into row.values.
template <class Row, class ReadHead>
std::vector<Row> read_reference_rows(const char* path, ReadHead read_head) {
    return read_table_rows<Row>(path, [&](std::istream& s, Row& r) {
        read_head(s, r);
        for (auto& v : r.values) s >> v;
    });
}

// A row of the multiprecision tables (mpfr_report.txt, mpfr_large.txt): the
// precision p, x's text, x = m 2^e rounded to p bits, the five values.
struct MpfrReferenceRow {
    int p;
    std::string text, m;
    long e;
    std::string values[5];
};

// x = m 2^e exactly (m a decimal text), rounded to x's precision.
inline void set_exact(mpfr_ptr x, const std::string& m, long e) {
    mpz_t z;
    mpz_init_set_str(z, m.c_str(), 10);
    mpfr_set_z_2exp(x, z, e, MPFR_RNDN);
    mpz_clear(z);
}

inline std::vector<MpfrReferenceRow> read_mpfr_reference(const char* path) {
    return read_reference_rows<MpfrReferenceRow>(
        path, [](std::istream& s, MpfrReferenceRow& r) { s >> r.p >> r.text >> r.m >> r.e; });
}

// The five value texts of the row of the table at path whose leading
// columns start with head: "1000" is x = 1000 in ld_report.txt, "128 1000"
// the same x at 128 bits in mpfr_report.txt. A missing row gives "nan"
// texts, which no comparison accepts.
inline std::array<std::string, 5> reference_texts(const char* path, const std::string& head) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, head.size() + 1, head + ' ') != 0) continue;
        std::istringstream s(line);
        std::vector<std::string> columns;
        for (std::string c; s >> c;) columns.push_back(c);
        if (columns.size() < 5) break;
        std::array<std::string, 5> v;
        for (int i = 0; i < 5; ++i) v[i] = columns[columns.size() - 5 + i];
        return v;
    }
    return {"nan", "nan", "nan", "nan", "nan"};
}

// The same, rounded to double.
inline std::array<double, 5> reference_values(const char* path, const std::string& head) {
    const auto texts = reference_texts(path, head);
    std::array<double, 5> v;
    for (int i = 0; i < 5; ++i) v[i] = std::strtod(texts[i].c_str(), nullptr);
    return v;
}

inline std::array<double, 5> ld_reference(const std::string& x) {
    return reference_values(VOXA_DATA_DIR "/reference/ld_report.txt", x);
}

inline std::array<double, 5> mpfr_reference(int precision, const std::string& x) {
    return reference_values(VOXA_DATA_DIR "/reference/mpfr_report.txt",
                            std::to_string(precision) + ' ' + x);
}

#endif
