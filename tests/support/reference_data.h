// Test helper: the reference tables in tests/data/reference, computed once with
// an independent tool (scripts/gen_reference.py). A data line holds the
// columns that say where the values were taken (x, and the precision for the
// multiprecision table), then the five values Li, HL2, HL3, HL4 and R as
// decimal texts; empty lines and lines that start with '#' are comments.
#ifndef VOXA_TESTS_REFERENCE_DATA_H
#define VOXA_TESTS_REFERENCE_DATA_H

#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VOXA_DATA_DIR
#error "VOXA_DATA_DIR must name the test data folder"
#endif

// The data rows of the table at path. read_head(stream, row) reads a line's
// leading columns into the row; the five value texts follow into row.values.
// A line that does not read whole is left out.
template <class Row, class ReadHead>
std::vector<Row> read_reference_rows(const char* path, ReadHead read_head) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Row r;
        read_head(s, r);
        for (auto& v : r.values) s >> v;
        if (s) rows.push_back(r);
    }
    return rows;
}

#endif
