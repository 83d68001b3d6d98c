// Trimming and case conversion in place.
#include "qel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using Trim = char* (*)(char*);

struct TrimCase {
    const char* in;
    const char* out;
};

// Runs trim on a buffer that holds in followed by a guard text after its
// terminator: the guard must survive, and the result must be the buffer.
void expect_trim(Trim trim, const char* name, const TrimCase& c) {
    std::string buf = std::string(c.in) + '\0' + "GUARD";
    char* p = buf.data();
    EXPECT_EQ(trim(p), p) << name << " on \"" << c.in << "\"";
    EXPECT_STREQ(p, c.out) << name << " on \"" << c.in << "\"";
    EXPECT_EQ(buf.substr(buf.size() - 5), "GUARD") << name << " wrote past the string";
}

TEST(UtilTrim, Trailing) {
    const TrimCase cases[] = {
        {"abc \t\n", "abc"}, {"   ", ""},        {"", ""},           {"abc", "abc"},
        {" abc ", " abc"},   {"a", "a"},         {" ", ""},          {"x\r\n", "x"},
        {"a b", "a b"},      {"a\x01\x7f", "a"}, {"z\x80\xff", "z"}, {"(.)!", "(.)!"},
    };
    for (const auto& c : cases) expect_trim(szTrimTWS, "szTrimTWS", c);
}

TEST(UtilTrim, Leading) {
    const TrimCase cases[] = {
        {"  abc ", "abc "},
        {"   ", ""},
        {"", ""},
        {"abc", "abc"},
        {"\t\nx", "x"},
        {"\xa0"
         "7",
         "7"},
        {" a b", "a b"},
        {" ", ""},
    };
    for (const auto& c : cases) expect_trim(szTrimLWS, "szTrimLWS", c);
}

TEST(UtilTrim, BothEnds) {
    const TrimCase cases[] = {
        {" \tabc  ", "abc"}, {"\t7\n", "7"}, {" \t\n\r ", ""}, {"", ""}, {"a  b", "a  b"},
    };
    for (const auto& c : cases) expect_trim(szTrimMWS, "szTrimMWS", c);
}

// Every byte value: graphic bytes are kept at both ends, all others removed.
TEST(UtilTrim, ClassifiesEveryByteAsUnsigned) {
    for (int b = 1; b < 256; ++b) {
        const bool graphic = std::isalpha(b) || std::isdigit(b) || std::ispunct(b);
        char buf[4] = {static_cast<char>(b), 'x', static_cast<char>(b), '\0'};
        szTrimMWS(buf);
        EXPECT_STREQ(
            buf,
            graphic ? std::string({static_cast<char>(b), 'x', static_cast<char>(b)}).c_str() : "x")
            << "byte " << b;
    }
}

TEST(UtilCase, LowerAndUpper) {
    char a[] = "AbC 1_z\xc4";
    EXPECT_EQ(__strlwr(a), a);
    EXPECT_STREQ(a, "abc 1_z\xc4");
    EXPECT_EQ(__strupr(a), a);
    EXPECT_STREQ(a, "ABC 1_Z\xc4");
    EXPECT_EQ(__strlwr(nullptr), nullptr);
    EXPECT_EQ(__strupr(nullptr), nullptr);
    char empty[] = "";
    EXPECT_STREQ(__strupr(empty), "");
}

} // namespace
