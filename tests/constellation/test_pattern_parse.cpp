// The text form of a pattern: what is read, and every way it is refused.
#include "qel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PatternParse, ReadsOffsets) {
    struct Case {
        const char* text;
        std::vector<uint32_t> offsets;
    } cases[] = {
        {"0", {0}},
        {"0,2", {0, 2}},
        {"0,2,6,8,12", {0, 2, 6, 8, 12}},
        {"  0, 4 ,6,\t10 ", {0, 4, 6, 10}},
        {"0,100000", {0, QEL_PATTERN_MAX_DIAMETER}},
        {"0,0002", {0, 2}},
    };
    for (const Case& c : cases) {
        uint32_t o[QEL_PATTERN_MAX_MEMBERS];
        char message[QEL_PATTERN_MESSAGE_SIZE] = "unchanged";
        const int k = iPatternParse(c.text, o, message);
        ASSERT_EQ(k, static_cast<int>(c.offsets.size())) << c.text << ": " << message;
        EXPECT_EQ(std::vector<uint32_t>(o, o + k), c.offsets) << c.text;
        EXPECT_STREQ(message, "");
    }
}

TEST(PatternParse, RefusesWithAReason) {
    std::string many = "0";
    for (int i = 1; i <= QEL_PATTERN_MAX_MEMBERS; ++i)
        many.append(",").append(std::to_string(2 * i));
    struct Case {
        std::string text, reason;
    } cases[] = {
        {"", "the pattern is empty"},
        {"   ", "the pattern is empty"},
        {"0,,2", "an offset of the pattern is empty"},
        {"0,2,", "an offset of the pattern is empty"},
        {",0,2", "an offset of the pattern is empty"},
        {"0,two", "not a number in the pattern: 'two'"},
        {"0,-2", "not a number in the pattern: '-2'"},
        {"0,2.5", "not a number in the pattern: '2.5'"},
        {"0,+2", "not a number in the pattern: '+2'"},
        {"0,2 6", "not a number in the pattern: '2 6'"},
        {"2,4", "the first offset must be 0, not 2"},
        {"0,2,2", "offset 2 is repeated"},
        {"0,6,2", "the offsets must ascend: 2 after 6"},
        {"0,100001", "offset '100001' too large: the diameter is at most 100000"},
        {"0,99999999999999999999999", "too large"},
        {many, "the pattern has more than 64 members"},
    };
    for (const Case& c : cases) {
        uint32_t o[QEL_PATTERN_MAX_MEMBERS];
        char message[QEL_PATTERN_MESSAGE_SIZE];
        EXPECT_EQ(iPatternParse(c.text.c_str(), o, message), 0) << c.text;
        EXPECT_NE(std::string(message).find(c.reason), std::string::npos)
            << c.text << ": " << message;
    }
    // A null message buffer is allowed; a long token is cut in the message.
    uint32_t o[QEL_PATTERN_MAX_MEMBERS];
    EXPECT_EQ(iPatternParse("0,x", o, nullptr), 0);
    char message[QEL_PATTERN_MESSAGE_SIZE];
    EXPECT_EQ(iPatternParse(("0," + std::string(500, 'y')).c_str(), o, message), 0);
    EXPECT_LT(std::string(message).size(), 80u);
}

} // namespace
