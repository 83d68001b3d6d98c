// Shared helpers of the gap-record tests: streams made from text, record
// heads built from their fields, and destination buffers with a guard.
#ifndef TEST_GAP_H
#define TEST_GAP_H

#include "qel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gaptest {

// A read stream holding exactly the given bytes (NULs included).
class Stream {
  public:
    explicit Stream(const std::string& text) : f_(std::tmpfile()) {
        if (f_ == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), f_);
        std::rewind(f_);
    }
    ~Stream() {
        if (f_ != nullptr) std::fclose(f_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    FILE* get() const { return f_; }

  private:
    FILE* f_;
};

// A destination of `capacity` bytes followed by a guard that no reader may
// touch; the sanitizer build also sees the capacity as the heap block's end
// when the guard is empty.
class Dest {
  public:
    explicit Dest(std::size_t capacity, std::size_t guard = 16)
        : buf_(capacity + guard, '\x5a'), capacity_(capacity) {}
    char* data() { return buf_.data(); }
    std::size_t capacity() const { return capacity_; }
    std::string str() const { return std::string(buf_.data()); }
    bool guard_intact() const {
        for (std::size_t i = capacity_; i < buf_.size(); ++i)
            if (buf_[i] != '\x5a') return false;
        return true;
    }

  private:
    std::vector<char> buf_;
    std::size_t capacity_;
};

// Places text into s at column col (s grows with blanks when shorter).
inline void put(std::string& s, std::size_t col, const std::string& text) {
    if (s.size() < col + text.size()) s.resize(col + text.size(), ' ');
    s.replace(col, text.size(), text);
}

// s with text placed at column col.
inline std::string with(std::string s, std::size_t col, const std::string& text) {
    put(s, col, text);
    return s;
}

// A line given to a validator, the result it must give and why.
struct LineCase {
    std::string line;
    int expected;
    const char* why;
};

// Each line through the validator (iRecordValid, iRecordValidExt), which
// must give its result and leave the line as it was.
inline void expect_validator(int (*validate)(const char*), const std::vector<LineCase>& cases) {
    for (const auto& c : cases) {
        const std::string copy = c.line;
        EXPECT_EQ(validate(c.line.c_str()), c.expected) << c.why << ": [" << c.line << "]";
        EXPECT_EQ(c.line, copy) << "the line was changed";
    }
}

// One call of a record reader: its result and the destination's text.
struct Read {
    int result;
    std::string dest;
};

// The reads a reader made of text against those expected, in order.
inline void expect_same_reads(const std::string& text, const std::vector<Read>& got,
                              const std::vector<Read>& expected) {
    ASSERT_EQ(got.size(), expected.size()) << "input [" << text << "]";
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].result, expected[i].result) << "read " << i << " of [" << text << "]";
        EXPECT_EQ(got[i].dest, expected[i].dest) << "read " << i << " of [" << text << "]";
    }
}

// Right-aligns text in a field of the given width.
inline std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Plain 40-column head: gap in columns 0-6, the signed field from column
// 20 (year), a merit in 25-31 and the digit count in 32-37.
inline std::string head40(const std::string& gap, const std::string& year = "1934",
                          const std::string& digits = "1") {
    std::string s;
    put(s, 0, right(gap, 7));
    put(s, 8, "CFC");
    put(s, 12, "AEWestrn");
    put(s, 21, right(year, 4));
    put(s, 25, "   1.82");
    put(s, 32, right(digits, 6));
    put(s, 38, "  ");
    return s;
}

// Six-column head: gap in columns 0-5, "*" in 6, "C" in 8, "." in 29.
inline std::string head6(const std::string& gap, const std::string& digits = "1") {
    std::string s;
    put(s, 0, right(gap, 6));
    put(s, 6, "* CFC AEWestrn 1934   1.82");
    put(s, 32, right(digits, 6));
    put(s, 38, "  ");
    return s;
}

// Nine-column head: gap in columns 0-8, "C" in 11, "." in 32, digit count
// in 37-44.
inline std::string head9(const std::string& gap, const std::string& digits = "1") {
    std::string s;
    put(s, 0, right(gap, 9));
    put(s, 9, "* CFC AEWestrn 1934   1.8205");
    put(s, 37, right(digits, 8));
    put(s, 45, "  ");
    return s;
}

// A string of n decimal digits, not all alike, starting with a non-zero.
inline std::string digits(std::size_t n, unsigned seed = 1) {
    std::string s(n, '0');
    unsigned x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>('0' + (x >> 16) % 10);
    }
    if (n > 0 && s[0] == '0') s[0] = '7';
    return s;
}

} // namespace gaptest

#endif
