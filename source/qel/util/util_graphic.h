// The one rule for "graphic" bytes, which the trimmers (util_string.cpp) and
// the record readers apply: letters, digits and punctuation as the C library
// classes them are graphic, every other byte (blank, tab, line ends, other
// controls, and in the default locale every byte from 0x80 up) is white
// space. Bytes are classified as unsigned values, so the high half never
// reaches ctype as a negative.
#ifndef QEL_UTIL_GRAPHIC_H
#define QEL_UTIL_GRAPHIC_H

#include <cctype>

namespace qel {

inline bool is_graphic(char c) {
    const int u = static_cast<unsigned char>(c);
    return std::isalpha(u) || std::isdigit(u) || std::ispunct(u);
}

} // namespace qel

#endif
