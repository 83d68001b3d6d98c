// Robustness of the gap-record functions: random and damaged lines and
// files, truncated files and small destinations. Nothing may crash, hang
// or write past a buffer (the sanitizer build checks every byte); the
// readers must get through every file.
#include "test_gap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gaptest::Dest;
using gaptest::Stream;

const std::string kDir = std::string(VOXA_DATA_DIR) + "/primegaps/";

std::vector<std::string> lines_of(const std::string& name, std::size_t max_lines) {
    std::ifstream in(kDir + name);
    std::vector<std::string> out;
    std::string line;
    while (out.size() < max_lines && std::getline(in, line)) out.push_back(line);
    return out;
}

// Bytes that matter to the layouts: blanks, controls, line ends, NUL, the
// marks, the fixed characters of the heads, signs, high bytes. Digits and
// the expression operators that make numbers grow (!, ^, *, #) are left
// out, so that a damaged expression stays cheap to evaluate.
const char kBytes[] = {' ', '\t', '\r', '\n', '\0', '\x01', '_', '~',    '\\',   '.',   'C',
                       'c', '+',  '-',  'x',  '(',  ')',    '/', '\x7f', '\x80', '\xff'};

char random_byte(std::mt19937& rng) {
    return kBytes[rng() % sizeof kBytes];
}

// A line damaged in one to four places: bytes replaced, bytes inserted,
// cut short.
std::string damage(std::string s, std::mt19937& rng) {
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
        const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 4) {
        case 0:
            if (pos < s.size()) s[pos] = random_byte(rng);
            break;
        case 1:
            s.insert(pos, 1, random_byte(rng));
            break;
        case 2:
            s.resize(pos);
            break;
        default:
            s.insert(pos, std::string(rng() % 60, ' '));
            break;
        }
    }
    return s;
}

// A line of random bytes from the set above and the digits, 0 to 300 long.
std::string noise(std::mt19937& rng) {
    std::string s(rng() % 300, ' ');
    for (auto& c : s) c = rng() % 3 == 0 ? static_cast<char>('0' + rng() % 10) : random_byte(rng);
    return s;
}

// Destination sizes of the splitters for a trimmed length and head width.
std::size_t cont_size(std::size_t len, std::size_t n) {
    if (len <= n + 200) return len + 1;
    return len + (2 + n) * ((len - n - 200 + 199) / 200) + 1;
}

void check_line(const std::string& line) {
    const std::string c_text(line.c_str()); // up to the first NUL
    EXPECT_GE(iRecordValid(c_text.c_str()), 0);
    const int shape = iRecordValidExt(c_text.c_str());
    EXPECT_TRUE(shape == 0 || shape == 1 || shape == 6 || shape == 9) << shape;

    // The splitters, with destinations of exactly the documented size.
    std::vector<char> src(c_text.begin(), c_text.end());
    src.push_back('\0');
    std::vector<char> trimmed = src;
    szTrimTWS(trimmed.data());
    const std::size_t len = std::strlen(trimmed.data());

    std::vector<char> plain_src = src;
    std::vector<char> plain_dest(cont_size(len, 40));
    vGapCont(plain_dest.data(), plain_src.data());
    EXPECT_LE(std::strlen(plain_dest.data()), plain_dest.size() - 1);

    std::vector<char> ext_dest(shape == 0 ? 1 : cont_size(len, shape == 9 ? 47 : 40));
    vGapContExt(ext_dest.data(), src.data());
    EXPECT_LE(std::strlen(ext_dest.data()), ext_dest.size() - 1);
}

// Reads a whole file with both readers and the given capacity; each must
// come to the end of input within one call per line (and a few more).
void check_file(const std::string& text, std::size_t capacity) {
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t max_calls = lines + 4 + text.size() / 31999;
    {
        Stream s(text);
        std::size_t calls = 0;
        for (;;) {
            Dest d(capacity, 8);
            const int r = iGetGapRec(d.data(), s.get(), capacity);
            ASSERT_TRUE(d.guard_intact()) << "iGetGapRec, capacity " << capacity;
            ASSERT_TRUE(r == 1 || r == 0 || r == -1 || r == -2) << r;
            if (capacity > 0) {
                ASSERT_LT(std::strlen(d.data()), capacity);
            }
            if (r == -1) break;
            ASSERT_LE(++calls, max_calls) << "iGetGapRec does not reach the end";
        }
    }
    {
        Stream s(text);
        std::size_t calls = 0;
        for (;;) {
            Dest d(capacity, 8);
            const int r = iGetGapRecExt(d.data(), s.get(), capacity);
            ASSERT_TRUE(d.guard_intact()) << "iGetGapRecExt, capacity " << capacity;
            ASSERT_TRUE(r == 0 || r == 1 || r == 6 || r == 9 || r == -2) << r;
            if (capacity > 0) {
                ASSERT_LT(std::strlen(d.data()), capacity);
            }
            if (r == 0 && std::feof(s.get()) && (capacity == 0 || d.data()[0] == '\0')) break;
            ASSERT_LE(++calls, max_calls) << "iGetGapRecExt does not reach the end";
        }
    }
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::vector<std::string> sample_lines() {
    std::vector<std::string> all = lines_of("gaps_mixed.txt", 1000);
    for (const char* name : {"gaps_plain40.txt", "gaps_six.txt", "gaps_nine.txt",
                             "gaps_six_decimal.txt", "gaps_free.txt"}) {
        const auto part = lines_of(name, 40);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(GapRobust, DamagedAndRandomLines) {
    std::mt19937 rng(20240611);
    const auto lines = sample_lines();
    ASSERT_GT(lines.size(), 200u);
    for (int round = 0; round < 10; ++round)
        for (const auto& line : lines) check_line(damage(line, rng));
    for (int i = 0; i < 3000; ++i) check_line(noise(rng));
}

TEST(GapRobust, DamagedFilesAndSmallDestinations) {
    std::mt19937 rng(77);
    const auto mixed = lines_of("gaps_mixed.txt", 1000);
    const std::size_t capacities[] = {0, 1, 2, 24, 25, 40, 41, 42, 47, 48, 100, 241, 300, 4096};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines = mixed;
        for (auto& l : lines)
            if (rng() % 3 == 0) l = damage(l, rng);
        if (rng() % 4 == 0) lines.insert(lines.begin() + rng() % lines.size(), noise(rng));
        std::string text = join(lines);
        if (rng() % 2 == 0) text.resize(rng() % (text.size() + 1)); // cut anywhere
        check_file(text, capacities[round % (sizeof capacities / sizeof capacities[0])]);
    }
}

TEST(GapRobust, TruncatedRealFiles) {
    std::mt19937 rng(5);
    for (const char* name : {"gaps_six_decimal.txt", "gaps_nine.txt", "gaps_plain40.txt"}) {
        const std::string text = join(lines_of(name, 700));
        for (int i = 0; i < 4; ++i) {
            const std::size_t cut = rng() % text.size();
            check_file(text.substr(0, cut), 1 << 16);
            check_file(text.substr(0, cut), 100 + rng() % 400);
        }
    }
}

TEST(GapRobust, EndlessContinuation) {
    // A record that goes on for 50000 lines: with a small destination it
    // is reported as not fitting, read to its end, and the next record
    // follows.
    std::string text = gaptest::head6("2") + "1\\\n";
    for (int i = 0; i < 50000; ++i) text += "  1234567890\\\n";
    text += "  1\n" + gaptest::head6("4") + "7\n";
    check_file(text, 4096);
    Stream s(text);
    Dest d(4096);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), d.capacity()), -2);
    EXPECT_EQ(std::strlen(d.data()), 4095u);
    EXPECT_EQ(iGetGapRecExt(d.data(), s.get(), d.capacity()), 6);
    EXPECT_EQ(d.str(), gaptest::head6("4") + "7");
}

} // namespace
