// mpfrVOXA: the exact cases (x = 2, below 2, NaN, +inf), the precision rules
// (clamping, the caller's default precision before and after, outputs at
// their own precisions), the constant cache at a higher precision and the
// reference values of li, HL2, HL3, HL4 and R.
#include "qel.h"
#include "mpfr_constants.h"
#include "reference_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using qel::kC4Text;
using qel::kLi2Text;
using qel::kR2Text;

// The five outputs, created at one precision and preset to a marker value so
// that a result left unwritten shows.
struct Outputs {
    mpfr_t v[5];
    explicit Outputs(mpfr_prec_t prec) {
        for (auto& o : v) mpfr_init2(o, prec), mpfr_set_si(o, -99, MPFR_RNDN);
    }
    ~Outputs() {
        for (auto& o : v) mpfr_clear(o);
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
    mpfr_ptr li() { return v[0]; }
    mpfr_ptr hl2() { return v[1]; }
    mpfr_ptr hl3() { return v[2]; }
    mpfr_ptr hl4() { return v[3]; }
    mpfr_ptr r() { return v[4]; }
    void run(mpfr_srcptr x, int precision) { mpfrVOXA(x, v[0], v[1], v[2], v[3], v[4], precision); }
    bool operator==(const Outputs& o) const {
        for (int i = 0; i < 5; ++i)
            if (!mpfr_equal_p(v[i], o.v[i])) return false;
        return true;
    }
};

struct Value {
    mpfr_t v;
    Value(const char* text, mpfr_prec_t prec) {
        mpfr_init2(v, prec);
        mpfr_set_str(v, text, 10, MPFR_RNDN);
    }
    ~Value() { mpfr_clear(v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    operator mpfr_srcptr() const { return v; }
};

bool is_plus_zero(mpfr_srcptr v) {
    return mpfr_zero_p(v) && !mpfr_signbit(v);
}

// The caller's default precision is restored after each test.
class MpfrVoxa : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = mpfr_get_default_prec(); }
    void TearDown() override { mpfr_set_default_prec(saved_); }
    mpfr_prec_t saved_ = 0;
};

// x = 2, and NaN, which compares equal to 2: li(2) and R(2) rounded from
// their 100-digit texts to each output's precision, the integrals +0.
TEST_F(MpfrVoxa, TwoAndNaNGiveTheValuesAtTwo) {
    for (mpfr_prec_t prec : {24, 53, 128, 320, 400}) {
        for (const char* text : {"2", "@NaN@"}) {
            Value x(text, 128);
            Outputs out(prec);
            out.run(x, 128);
            EXPECT_TRUE(mpfr_equal_p(out.li(), Value(kLi2Text, prec))) << text << " at " << prec;
            EXPECT_TRUE(mpfr_equal_p(out.r(), Value(kR2Text, prec))) << text << " at " << prec;
            EXPECT_TRUE(is_plus_zero(out.hl2()) && is_plus_zero(out.hl3()) &&
                        is_plus_zero(out.hl4()))
                << text << " at " << prec;
        }
    }
}

TEST_F(MpfrVoxa, BelowTwoEveryOutputIsPlusZero) {
    for (const char* text : {"1.999999999", "1.5", "0", "-0", "-7", "-@Inf@"}) {
        Value x(text, 128);
        Outputs out(128);
        out.run(x, 128);
        for (auto& v : out.v) EXPECT_TRUE(is_plus_zero(v)) << "x = " << text;
    }
}

// The series would never end at +inf; every value is +inf.
TEST_F(MpfrVoxa, PlusInfinityGivesPlusInfinity) {
    Value x("@Inf@", 128);
    Outputs out(128);
    out.run(x, 128);
    for (auto& v : out.v) EXPECT_TRUE(mpfr_inf_p(v) && !mpfr_signbit(v));
}

// Just above 2 the four integrals are small and positive, li and R just above
// their values at 2.
TEST_F(MpfrVoxa, JustAboveTwo) {
    for (int p : {32, 128, 320}) {
        mpfr_set_default_prec(p);
        Value x("2.000001", p);
        Outputs out(p);
        out.run(x, p);
        for (mpfr_ptr v : {out.hl2(), out.hl3(), out.hl4()}) {
            EXPECT_GT(mpfr_sgn(v), 0) << p;
            EXPECT_LT(mpfr_cmp_d(v, 1e-4), 0) << p;
        }
        EXPECT_GT(mpfr_cmp(out.li(), Value(kLi2Text, p)), 0);
        EXPECT_LT(mpfr_cmp_d(out.li(), 1.0451638 + 2e-6), 0);
        EXPECT_GT(mpfr_cmp(out.r(), Value(kR2Text, p)), 0);
        EXPECT_LT(mpfr_cmp_d(out.r(), 1.541009 + 2e-6), 0);
    }
}

// The reference rows at 128 bits, to 13 significant digits.
TEST_F(MpfrVoxa, ReferenceValuesAt128Bits) {
    mpfr_set_default_prec(128);
    for (const char* text : {"1000", "1e6"}) {
        const auto want = mpfr_reference(128, text);
        Value x(text, 128);
        Outputs out(128);
        out.run(x, 128);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(mpfr_get_d(out.v[i], MPFR_RNDN) / want[i], 1.0, 6e-13)
                << "output " << i << " at x = " << text;
        }
    }
}

// Each output gets the value rounded to its own precision: at 24 and 53 bits
// (below the working precision) the correctly rounded true value.
TEST_F(MpfrVoxa, OutputsAtTheirOwnPrecision) {
    // the reference row at 128 bits carries 62 digits
    const auto truth = reference_texts(VOXA_DATA_DIR "/reference/mpfr_report.txt", "128 1000");
    mpfr_set_default_prec(128);
    Value x("1000", 128);
    for (mpfr_prec_t prec : {24, 53}) {
        Outputs out(prec);
        out.run(x, 128);
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(mpfr_equal_p(out.v[i], Value(truth[i].c_str(), prec)))
                << "output " << i << " at " << prec << " bits";
        }
    }
}

// Working precisions below 32 give 128, above 320 give 320; 32 and 320 stand.
// With the caller's default precision below all of them, the working
// precision alone decides the (wide) outputs.
TEST_F(MpfrVoxa, PrecisionIsClamped) {
    mpfr_set_default_prec(16);
    Value x("1000", 64);
    auto outputs_at = [&](int precision) {
        auto out = std::make_unique<Outputs>(1000);
        out->run(x, precision);
        return out;
    };
    EXPECT_TRUE(*outputs_at(31) == *outputs_at(128));
    EXPECT_TRUE(*outputs_at(-5) == *outputs_at(128));
    EXPECT_TRUE(*outputs_at(400) == *outputs_at(320));
    EXPECT_FALSE(*outputs_at(32) == *outputs_at(128));
    EXPECT_FALSE(*outputs_at(33) == *outputs_at(32));
    EXPECT_FALSE(*outputs_at(320) == *outputs_at(319));
}

// The default precision in force after a call is the one before it, whether
// the call raised it or not, for every kind of x.
TEST_F(MpfrVoxa, DefaultPrecisionIsRestored) {
    for (mpfr_prec_t before : {16, 53, 128, 320, 1000}) {
        for (const char* text : {"1.5", "2", "2.5", "1e100", "@NaN@", "@Inf@"}) {
            mpfr_set_default_prec(before);
            Value x(text, 128);
            Outputs out(128);
            out.run(x, 200);
            EXPECT_EQ(mpfr_get_default_prec(), before) << "x = " << text;
        }
    }
}

// A caller's default precision above p is the working precision: the wide
// outputs then carry about that many correct bits, where p alone would give
// about 150.
TEST_F(MpfrVoxa, CallerDefaultPrecisionAbovePIsUsed) {
    Value x("1000", 64);
    mpfr_set_default_prec(600);
    Outputs at600(600);
    at600.run(x, 128);
    mpfr_set_default_prec(900);
    Outputs at900(600);
    at900.run(x, 128);
    mpfr_set_default_prec(128);
    Outputs at128(600);
    at128.run(x, 128);
    mpfr_t d;
    mpfr_init2(d, 64);
    for (int i = 0; i < 5; ++i) {
        mpfr_sub(d, at600.v[i], at900.v[i], MPFR_RNDN);
        mpfr_div(d, d, at900.v[i], MPFR_RNDN);
        EXPECT_TRUE(mpfr_zero_p(d) || mpfr_get_exp(d) < -590) << "output " << i;
        mpfr_sub(d, at128.v[i], at900.v[i], MPFR_RNDN);
        mpfr_div(d, d, at900.v[i], MPFR_RNDN);
        EXPECT_GT(mpfr_get_exp(d), -200) << "output " << i;
    }
    mpfr_clear(d);
}

// A call whose working precision exceeds the constant cache's rebuilds the
// cache; a later call at a lower precision uses it as it is. Near x = 2 the
// integrals are differences of the ln 2 constants that cancel to x - 2, so
// x = 2 + 2^-1500 at 3000 bits shows constants of too few bits at once:
// I4 = (x - 2) / ln^4 2 to relative 2^-1499, hence
// HL4 ln^4 2 / ((27/2) C4 (x - 2)) = 1 within that.
TEST_F(MpfrVoxa, CacheIsRebuiltForAHigherPrecision) {
    mpfr_set_default_prec(128);
    Value small("1000", 128);
    Outputs before(128);
    before.run(small, 128); // the cache exists, at its usual precision

    constexpr mpfr_prec_t kWide = 3000;
    mpfr_set_default_prec(kWide);
    mpfr_t x, q, t;
    mpfr_init2(x, kWide);
    mpfr_init2(q, kWide);
    mpfr_init2(t, kWide);
    mpfr_set_ui_2exp(x, 1, -1500, MPFR_RNDN);
    mpfr_add_ui(x, x, 2, MPFR_RNDN); // exact
    Outputs out(kWide);
    out.run(x, 320);
    mpfr_const_log2(t, MPFR_RNDN);
    mpfr_pow_ui(t, t, 4, MPFR_RNDN);
    mpfr_mul(q, out.hl4(), t, MPFR_RNDN);
    mpfr_set_str(t, kC4Text, 10, MPFR_RNDN);
    mpfr_mul_d(t, t, 13.5, MPFR_RNDN);
    mpfr_div(q, q, t, MPFR_RNDN);
    mpfr_mul_2si(q, q, 1500, MPFR_RNDN); // divided by x - 2
    mpfr_sub_ui(q, q, 1, MPFR_RNDN);
    EXPECT_TRUE(mpfr_zero_p(q) || mpfr_get_exp(q) < -1400)
        << "relative error 2^" << mpfr_get_exp(q);
    mpfr_clear(x);
    mpfr_clear(q);
    mpfr_clear(t);

    mpfr_set_default_prec(128);
    Outputs after(128);
    after.run(small, 128);
    EXPECT_TRUE(after == before);
}

// The constant table built into the library holds exactly what the cache
// computes at that precision.
TEST(MpfrConstants, TableEqualsTheComputedCache) {
    using namespace qel;
    mpfr_t computed[kConstantCount];
    mpfr_ptr ptrs[kConstantCount];
    for (int i = 0; i < kConstantCount; ++i) mpfr_init2(computed[i], kConstantTableBits);
    for (int i = 0; i < kConstantCount; ++i) ptrs[i] = computed[i];
    compute_constants(ptrs);
    for (int i = 0; i < kConstantCount; ++i) {
        mpfr_t stored;
        mpfr_custom_init_set(stored, MPFR_REGULAR_KIND, kConstantExponents[i], kConstantTableBits,
                             const_cast<mp_limb_t*>(kConstantTable[i]));
        EXPECT_TRUE(mpfr_equal_p(stored, computed[i])) << "constant " << i;
        mpfr_clear(computed[i]);
    }
}

// The five texts are their constants correctly rounded to 100 decimals, as
// computed independently (scripts/gen_constants.py) to 110 digits.
TEST(MpfrConstants, TextsAreTheConstantsTo100Decimals) {
    const std::map<std::string, const char*> texts = {{"li(2)", qel::kLi2Text},
                                                      {"R(2)", qel::kR2Text},
                                                      {"C2", qel::kC2Text},
                                                      {"C3", qel::kC3Text},
                                                      {"C4", qel::kC4Text}};
    std::ifstream in(VOXA_DATA_DIR "/reference/constants.txt");
    std::string line;
    int seen = 0;
    mpfr_t text, reference, bound;
    for (mpfr_ptr v : {text, reference, bound}) mpfr_init2(v, 512);
    mpfr_set_str(bound, "0.5e-100", 10, MPFR_RNDN);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string name, value;
        row >> name >> value;
        ASSERT_EQ(texts.count(name), 1u) << line;
        const char* t = texts.at(name);
        EXPECT_EQ(std::strlen(t) - (std::strchr(t, '.') - t) - 1, 100u) << name;
        mpfr_set_str(text, t, 10, MPFR_RNDN);
        mpfr_set_str(reference, value.c_str(), 10, MPFR_RNDN);
        mpfr_sub(text, text, reference, MPFR_RNDN);
        mpfr_abs(text, text, MPFR_RNDN);
        EXPECT_LE(mpfr_cmp(text, bound), 0) << name;
        ++seen;
    }
    EXPECT_EQ(seen, 5);
    for (mpfr_ptr v : {text, reference, bound}) mpfr_clear(v);
}

// Repeated calls give the same values: the work variables carry nothing over.
TEST_F(MpfrVoxa, RepeatedCallsAgree) {
    mpfr_set_default_prec(200);
    Value a("1e50", 200), b("3.5", 200);
    Outputs first(200), other(200), second(200);
    first.run(a, 200);
    other.run(b, 200);
    second.run(a, 200);
    EXPECT_TRUE(first == second);
}

} // namespace
