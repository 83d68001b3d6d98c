// Test helpers for the prime-constellation tests: a pattern from its text,
// and (printed_error.h) the printed-digit bound of the report.
#ifndef VOXA_TESTS_PATTERN_SUPPORT_H
#define VOXA_TESTS_PATTERN_SUPPORT_H

#include "printed_error.h"
#include "qel.h"

#include <string>
#include <vector>

inline std::vector<uint32_t> pattern_of(const std::string& text) {
    std::vector<uint32_t> o(QEL_PATTERN_MAX_MEMBERS);
    char message[QEL_PATTERN_MESSAGE_SIZE];
    o.resize(static_cast<size_t>(iPatternParse(text.c_str(), o.data(), message)));
    return o;
}

#endif
