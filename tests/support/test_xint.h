// Shared helpers of the XINT tests: numbers written as word lists, GMP
// conversions for the differential tests, and a fixture that runs zstart and
// works in a fresh temporary directory, so that the "XINT.ERR" reports land
// there and nowhere in the source or build tree.
#ifndef TEST_XINT_H
#define TEST_XINT_H

#include "xint.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using Words = std::vector<int32_t>;

// Marker for the words above the value, which no operation may read.
constexpr int32_t kJunk = 0x5A5A5A5A;

// Fills z (8 words, or 16 for a work array) with the marker and then with
// the given length word and digits.
inline void load(int32_t* z, const Words& w, int size = 8) {
    for (int i = 0; i < size; ++i) z[i] = kJunk;
    for (size_t i = 0; i < w.size(); ++i) z[i] = w[i];
}

// The length word and the digits in use.
inline Words words(const int32_t* z) {
    const int n = z[0] < 0 ? -z[0] : z[0];
    return Words(z, z + n + 1);
}

inline void to_mpz(mpz_ptr r, const int32_t* z) {
    const int n = z[0] < 0 ? -z[0] : z[0];
    mpz_set_ui(r, 0);
    for (int i = n; i >= 1; --i) {
        mpz_mul_2exp(r, r, 30);
        mpz_add_ui(r, r, static_cast<unsigned long>(z[i]));
    }
    if (z[0] < 0) mpz_neg(r, r);
}

// The normal-form words of v; a zero gets the length word -1 when
// negative_zero is set.
inline Words words_of(mpz_srcptr v, bool negative_zero = false) {
    Words w(1, 0);
    mpz_t m;
    mpz_init(m);
    mpz_abs(m, v);
    do {
        w.push_back(static_cast<int32_t>(mpz_fdiv_ui(m, 1u << 30)));
        mpz_fdiv_q_2exp(m, m, 30);
    } while (mpz_sgn(m) != 0);
    mpz_clear(m);
    const int32_t n = static_cast<int32_t>(w.size() - 1);
    w[0] = mpz_sgn(v) < 0 || (mpz_sgn(v) == 0 && negative_zero) ? -n : n;
    return w;
}

inline void from_mpz(int32_t* z, mpz_srcptr v) {
    const Words w = words_of(v);
    for (size_t i = 0; i < w.size(); ++i) z[i] = w[i];
}

// A two-operand operation of the library (a, b, result).
using Op = std::function<void(const int32_t*, const int32_t*, int32_t*)>;

struct BinaryCase {
    Words a, b, expected;
};

// Runs op on every case with distinct arrays and checks the result and
// that the operands are left as they were.
inline void run_table(const char* name, const Op& op, std::initializer_list<BinaryCase> cases) {
    for (const BinaryCase& c : cases) {
        XINT a, b, r;
        load(a, c.a);
        load(b, c.b);
        load(r, {});
        op(a, b, r);
        EXPECT_EQ(words(r), c.expected) << name << " case " << c.a[0] << "," << c.a[1];
        EXPECT_EQ(words(a), c.a) << name;
        EXPECT_EQ(words(b), c.b) << name;
    }
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs zstart and moves into a fresh temporary directory for the test.
class XintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zstart();
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "xint_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // The text of the error file in the temporary directory ("" if absent).
    std::string error_file() const { return slurp((dir_ / "XINT.ERR").string()); }
    std::filesystem::path dir_, old_;
};

// The report zhalt writes for a message.
inline std::string report(const std::string& message) {
    return "\n *** FATAL ERROR IN XINT:ZHALT\n..." + message + "\n";
}

#endif
