// Internal interface of the gap checker's engine: the head layouts and the
// text helpers, shared by its files and its tests.
#ifndef QEL_GAPCHECK_INTERNAL_H
#define QEL_GAPCHECK_INTERNAL_H

#include "qel.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace qel::gapcheck {

// Column layout of a record head (columns from 0): the gap's width, the
// merit's and digit count's fields and where the start begins.
struct HeadLayout {
    int shape;                // 40, 6 or 9
    int gap_width;            // columns 0 .. gap_width - 1
    int flag_column;          // "*" or blank for a maximal gap; -1: none
    int merit_from, merit_to; // inclusive
    int digits_from, digits_to;
    int head_width; // the start follows from here on
    const char* name;
};

// The layouts, tried in this order.
extern const HeadLayout kLayouts[3];

// Decimal text of an integer (std::to_string would make the shared library
// export a libstdc++ table).
std::string decimal(long long v);
std::string decimal(unsigned long long v);
template <class T>
requires std::is_integral_v<T> std::string decimal(T v) {
    if constexpr (std::is_signed_v<T>) {
        return decimal(static_cast<long long>(v));
    } else {
        return decimal(static_cast<unsigned long long>(v));
    }
}

// Copies text into a buffer of capacity bytes (at least 1), cut to fit.
void put_reason(char* buffer, size_t capacity, const std::string& text);

} // namespace qel::gapcheck

#endif
