// Helpers shared by the plain and the extended gap-record functions.
#ifndef QEL_GAP_INTERNAL_H
#define QEL_GAP_INTERNAL_H

#include <cstddef>
#include <cstring>

namespace qel::gap {

// A record line goes on in the next line when it holds one of these marks
// from column 24 on; the mark and all after it are not part of the record.
inline constexpr const char kMarks[] = "_~\\";
inline constexpr std::size_t kMarkColumn = 24;

inline bool is_mark(char c) {
    return c == '_' || c == '~' || c == '\\';
}

// A gap between two primes is 1 (from 2 to 3) or even.
inline bool gap_ok(long gap) {
    return gap > 0 && (gap == 1 || gap % 2 == 0);
}

// The free form's size rule: a start p of a gap g must be at least about
// 0.122985 sqrt(g) e^sqrt(g), so that g is not much above the square of
// its natural logarithm (a gap far larger than ln^2 p after a prime p is
// not to be expected). In decimal digits the bound is
//   T = log10(e) sqrt(g) + log10(g) / 2 + log10(0.122985),
// and the start passes when T is at most GMP's digit count (exact or one
// too many). iRecordValidExt and the gap checker's field check both use it.
long double free_form_min_digits(long double g);

// The first continuation mark of s (of length len) at or after column 24,
// or null. A text of 24 characters or fewer has no column 24 and so no mark;
// the search never looks past the terminator.
inline char* find_mark(char* s, std::size_t len) {
    if (len <= kMarkColumn) return nullptr;
    return std::strpbrk(s + kMarkColumn, kMarks);
}

// Copies src (length len) to dst of the given capacity in bytes, always
// terminated when capacity > 0; returns the count copied, which is less
// than len when the text did not fit.
inline std::size_t copy_bounded(char* dst, std::size_t capacity, const char* src, std::size_t len) {
    if (capacity == 0) return 0;
    const std::size_t n = len < capacity - 1 ? len : capacity - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

// Writes source, trimmed of trailing white space in place, to dest (not
// overlapping it) as continued lines under a head of the given width: up to
// head + 200 characters go whole; a longer record becomes its first
// head + 200 characters, then for every further 200 characters (or the
// rest) a backslash, a line feed, head blanks and those characters, with no
// line end after the last. dest needs the trimmed length, head + 2 more
// bytes for every 200 characters or part of 200 beyond the first line, and
// the terminator.
void split_record(char* dest, char* source, std::size_t head);

} // namespace qel::gap

#endif
