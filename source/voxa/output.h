// The one place where results are written: a table with metadata, in the
// format chosen by --format.
//   text  the metadata as "name: value" lines, then aligned columns (numbers
//         to the right), notes, and with --time "Seconds: s"
//   csv   a header row, then one row per table row; the metadata come first
//         in every row as columns of their own, so files can be concatenated
//   json  one object: "mode", the metadata, "seconds", "columns", "rows" (an
//         object per row, every value a decimal string at full precision, a
//         missing value null) and "notes"
#ifndef VOXA_OUTPUT_H
#define VOXA_OUTPUT_H

#include "context.h"

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct Cell {
    enum class Kind { text, number, missing };
    Kind kind = Kind::missing;
    std::string value;

    // The value correctly rounded to digits fraction digits in the form
    // d.ddd...e+XX (the library's szMPFRtoE, round to nearest; -0 keeps its
    // sign), or inf, -inf, nan. digits >= 0.
    static Cell real(mpfr_srcptr v, int digits);
    static Cell integer(mpz_srcptr z);
    static Cell integer(uint64_t v);
    static Cell label(std::string text);
    // Out of range or not computed: "-" in text, empty in CSV, null in JSON.
    static Cell missing();
};

// The fraction digits of a value at precision bits: floor(p log10 2) - 1,
// as in the bare report.
int digits_for(int precision);

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    void add(std::vector<Cell> row); // throws std::logic_error on a wrong width
};

struct Output {
    std::string mode;                                      // "count", "nth", ...
    std::vector<std::pair<std::string, std::string>> meta; // in order
    Table table;
    std::vector<std::string> notes; // e.g. why a value is missing
};

// Writes out in ctx.format to f; the time taken is ctx.clock.seconds().
void write_output(const Context& ctx, const Output& out, std::FILE* f = stdout);
// The same, into a string (for tests and --sum).
std::string format_output(const Output& out, Format format, double seconds, bool show_time);
// Repeats on standard error, as "voxa: note", each note that contains marker
// (every note for the empty marker): the reasons behind exit status 1.
void warn_notes(const Output& out, const std::string& marker = "");

#endif
