// The expression evaluator through its entry point: grammar, operators,
// functions, limits, messages and the order of evaluation. Each case gives
// the text and what iEvalExprMPZ must leave: result code, iGlobalError, the
// value and the message in error (null: error unchanged by the call).
#include "qel.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A marker that run() puts into error before each call. It is recognised by its address, not its
// text, so a call that leaves error alone can be told from one that stores a message.
const char kUnset[] = "<unset>";

// One expected outcome. The strings are borrowed pointers, so a case built from a std::string
// needs that string to outlive it.
struct Case {
    const char* text;
    // 0 when the text was evaluated, even if an operation in it failed; 1 for a syntax error; 2
    // when the digit limit refuses the expression.
    int code;
    // Expected iGlobalError. It is separate from code: "sqrt(-9)" gives code 0 with flag 1, a
    // syntax error gives 1 for both.
    int flag;
    const char* value; // decimal
    const char* message;
};

// What one call left behind. The value is copied as decimal text, while message is the very
// pointer found in error, or null if the marker was still there.
struct Outcome {
    int code;
    int flag;
    std::string value;
    const char* message;
};

// The entry under test: iEvalExprMPZ, or iEvalExprMPZMaxDigits with a limit.
using Entry = int (*)(mpz_ptr result, const char* text, unsigned long max_digits);

// Gives iEvalExprMPZ the three-parameter shape of Entry, dropping the limit, so that run() and
// check() can drive both entry points.
int unlimited(mpz_ptr result, const char* text, unsigned long) {
    return iEvalExprMPZ(result, text);
}

// Evaluates one text and gathers everything the call may change. The globals are read straight
// after the call, before another evaluation can overwrite them.
Outcome run(const std::string& text, Entry entry = unlimited, unsigned long max_digits = 0) {
    error = kUnset;
    mpz_t r;
    // The result starts at a value that no case expects, so an entry that returns without writing
    // it shows up as "-12345" instead of passing by chance as 0.
    mpz_init_set_si(r, -12345);
    Outcome o;
    o.code = entry(r, text.c_str(), max_digits);
    o.flag = iGlobalError;
    char* s = mpz_get_str(nullptr, 10, r);
    o.value = s;
    // With a null buffer mpz_get_str allocates the string through GMP's allocator, which is malloc
    // by default, so free is the matching release.
    free(s);
    mpz_clear(r);
    // This compares pointers. A message with the same characters as the marker but stored
    // elsewhere would still count as set.
    o.message = error == kUnset ? nullptr : error;
    return o;
}

// Uses EXPECT rather than ASSERT throughout, so one bad case reports all its differing fields and
// the remaining cases of the table still run.
void check(const Case& c, Entry entry = unlimited, unsigned long max_digits = 0) {
    const Outcome o = run(c.text, entry, max_digits);
    EXPECT_EQ(o.code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(o.flag, c.flag) << '"' << c.text << '"';
    EXPECT_EQ(o.value, c.value) << '"' << c.text << '"';
    if (c.message == nullptr) {
        // The streamed text is evaluated only when the expectation fails, and then o.message is
        // not null and can be printed.
        EXPECT_EQ(o.message, nullptr) << '"' << c.text << "\" set " << o.message;
    } else {
        EXPECT_NE(o.message, nullptr) << '"' << c.text << '"';
        // EXPECT_NE does not leave the function, so this test keeps a missing message from being
        // reported a second time by the text comparison.
        if (o.message != nullptr) {
            EXPECT_STREQ(o.message, c.message) << '"' << c.text << '"';
        }
    }
}

std::string decimal(mpz_srcptr z) {
    char* s = mpz_get_str(nullptr, 10, z);
    std::string out = s;
    free(s);
    return out;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A syntax error: code 1, flag 1, value 0, error untouched.
#define SYNTAX(text)                                                                               \
    { text, 1, 1, "0", nullptr }
// Success: code 0, flag 0, and error must be left exactly as it was before the call.
#define VALUE(text, v)                                                                             \
    { text, 0, 0, v, nullptr }
// An operation failed during evaluation. The code is still 0 because the text was parsed; the
// failed operation counts as 1 and the rest is computed with it, so "sqrt(-1) + 5" is expected to
// give 6.
#define FAILS(text, v, msg)                                                                        \
    { text, 0, 1, v, msg }

// The messages are compared character by character, so any change of wording in the evaluator,
// even of the quote marks, has to be repeated here.
const char kSqrt[] = "cannot take square root of negative numbers";
const char kPow[] = "result of `pow' operator too large";
const char kFact[] = "result of `!' operator too large";
const char kPrim[] = "result of `#' operator too large";
const char kLogNonPos[] = "logarithm of non-positive number";
const char kLogLarge[] = "logarithm base too large";
const char kLogSmall[] = "logarithm base too small";
// Expected for M and for F alike: F(32) and M(2^32) both report it.
const char kMersenne[] = "too large Mersenne number index";
const char kFib[] = "Fibonacci index out of range";
const char kRandom[] = "random number size out of range";
const char kRootEven[] = "cannot take even root orders of negative numbers";
const char kRootOrder[] = "cannot take non-positive root orders";
const char kDivZero[] = "division by zero";
const char kNoInverse[] = "inverse does not exist";
const char kMul[] = "result of `*' operator too large";
const char kLcm[] = "result of `lcm' operator too large";

// A leading sign binds more weakly than the operators of its term: "-2^2" is -(2^2) = -4 and "-7
// mod 3" is -(7 mod 3) = -1, while "(-7) mod 3" is 2. A sign is accepted at the start of the text
// or of a parenthesis, not after an operator, so "2*-3" and "--3" are errors. Postfix binds
// tighter than power: "2^3!" is 2^6 = 64. "3!#" is 6# = 30, but the reverse order "3#!" is
// refused.
TEST(ExprGrammar, PrecedenceAndGrouping) {
    const Case cases[] = {
        VALUE("2^3^2", "512"),
        VALUE("2*3^2", "18"),
        VALUE("7-2-1", "4"),
        VALUE("-2^2", "-4"),
        VALUE("(-2)^2", "4"),
        VALUE("2+3*4", "14"),
        VALUE("(2+3)*4", "20"),
        VALUE("100/10/5", "2"),
        VALUE("2^3!", "64"),
        VALUE("-7 mod 3", "-1"),
        VALUE("(-7) mod 3", "2"),
        VALUE("~5", "-6"),
        VALUE("~0", "-1"),
        VALUE("+3", "3"),
        VALUE("-(-(3))", "3"),
        VALUE("~5 + 1", "-5"),
        VALUE("-2 * 3 + 1", "-5"),
        VALUE("(((7)))", "7"),
        VALUE("2 ^ 10", "1024"),
        VALUE("10 - 2 + 3", "11"),
        VALUE("3!#", "30"),
        VALUE("-3^2 + 10", "1"),
        SYNTAX("2*-3"),
        SYNTAX("2^-1"),
        SYNTAX("--3"),
        SYNTAX("~-5"),
        SYNTAX("2 + +3"),
        SYNTAX("3#!"),
        SYNTAX("5 !"),
        SYNTAX("2 3"),
        SYNTAX("(2)(3)"),
        SYNTAX("(2"),
        SYNTAX("2)"),
        SYNTAX("()"),
        SYNTAX("2 +"),
        SYNTAX("*2"),
        SYNTAX("7 mod -3"),
        SYNTAX("7 / -2"),
        SYNTAX("2 ^"),
        SYNTAX("x"),
        SYNTAX("2 modx"),
        SYNTAX("2 m 3"),
        SYNTAX("2 @ 3"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, WordOperators) {
    // The word operators share the precedence of their symbols, so "1 plus 2 times 3" is 7. They
    // are case-sensitive and need a space after a number, because letters that follow a digit join
    // the number's token; an opening parenthesis may follow the word directly. "3 invmod 7" is 5
    // since 3 * 5 = 15 = 2 * 7 + 1.
    const Case cases[] = {
        VALUE("2 times 3", "6"),
        VALUE("2 mul 3", "6"),
        VALUE("2*3", "6"),
        VALUE("8 thru 2", "4"),
        VALUE("8 through 2", "4"),
        VALUE("8 div 2", "4"),
        VALUE("8/2", "4"),
        VALUE("7 minus 2", "5"),
        VALUE("7 plus 2", "9"),
        VALUE("7 mod 3", "1"),
        VALUE("7 % 3", "1"),
        VALUE("7 rem 3", "1"),
        VALUE("3 invmod 7", "5"),
        VALUE("2 times(3)", "6"),
        VALUE("1 plus 2 times 3", "7"),
        VALUE("9 minus 2 minus 3", "4"),
        VALUE("2mod3", "0"), // one token, no valid number
        SYNTAX("2 tim 3"),
        SYNTAX("2 Mod 3"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, Literals) {
    // A token that starts with a digit takes in the letters and digits after it. If the whole is
    // not a valid number in its base it counts as 0 without any error: "09" is not octal, "1e5" is
    // not decimal. A point, comma or underscore does not belong to the token and makes the text a
    // syntax error. The mixed sum is 16 + 8 + 2 + 10 = 36.
    const Case cases[] = {
        VALUE("0x1f", "31"),
        VALUE("0X1F", "31"),
        VALUE("0b101", "5"),
        VALUE("0B11", "3"),
        VALUE("010", "8"),
        VALUE("0", "0"),
        VALUE("09", "0"),
        VALUE("12abc", "0"),
        VALUE("0x", "0"),
        VALUE("0b2", "0"),
        VALUE("0xg", "0"),
        VALUE("1e5", "0"),
        VALUE("0x10 + 010 + 0b10 + 10", "36"),
        VALUE("123456789012345678901234567890", "123456789012345678901234567890"),
        SYNTAX("1.5"),
        SYNTAX("1_000"),
        SYNTAX("1,5"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, Whitespace) {
    // Tabs, line ends and bytes such as 0xa0 and 0xff are dropped at the two ends of the text, but
    // between tokens just the plain space is accepted. A postfix operator must touch its operand.
    // The literal with \xa0 is split in two because a hex escape would otherwise take the digit 4
    // as part of itself.
    const Case cases[] = {
        VALUE("\t7\n", "7"),
        VALUE("  2 + 3  ", "5"),
        VALUE("\r\n 2 ^ 3 \t", "8"),
        VALUE("gcd ( 12 , 18 )", "6"),
        VALUE("log2 (8)", "3"),
        VALUE("( 2 )", "2"),
        VALUE("2 ^ 2 ^ 2", "16"),
        VALUE("- 3", "-3"),
        VALUE("\xa0"
              "4\xff",
              "4"),
        SYNTAX("2\t+ 3"),
        SYNTAX("2 +\t3"),
        SYNTAX("gcd(1,\t2)"),
        SYNTAX(""),
        SYNTAX(" \t\n\r "),
        SYNTAX("5 !"),
        SYNTAX("5! !"),
        SYNTAX("3 #"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, DoubleStarIsPower) {
    // Two adjacent stars act as one power operator, right-associative like "^": "2**3**2" is 2^9 =
    // 512. Stars are paired from the left, so a third one is left over as a stray "*", and stars
    // separated by a space are not paired.
    const Case cases[] = {
        VALUE("2**3", "8"),        VALUE("2 ** 3", "8"), VALUE("2**3**2", "512"),
        VALUE("2 * 3 ** 2", "18"), SYNTAX("2***3"),      SYNTAX("2**-1"),
        SYNTAX("2****3"), // "2 ^ ^3"
        VALUE("2** 3", "8"),       SYNTAX("2* *3"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, FunctionCalls) {
    // Arguments are whole expressions, and a space may stand before the parenthesis. gcd takes two
    // or more, while pow, sqrt and log2 insist on their exact number. Two negative numbers differ
    // in finitely many bits, so hamdist(-5, -3) is 2; with mixed signs, or for popc of a negative
    // number, the count is infinite and -1 stands for it. F(3) is 2^8 + 1 = 257, and a negative
    // index acts by its magnitude. A root order far above the bit length gives 1, or -1 for a
    // negative number and odd order.
    const Case cases[] = {
        VALUE("gcd(12, 18, 8)", "2"),
        VALUE("gcd(12,18)", "6"),
        VALUE("gcd(-4, 6)", "2"),
        VALUE("gcd(0, 0)", "0"),
        VALUE("lcm(4, 6, 10)", "60"),
        VALUE("lcm(-4, 6)", "12"),
        VALUE("and(12, 10)", "8"),
        VALUE("and(-1, 255, 15)", "15"),
        VALUE("ior(12, 10)", "14"),
        VALUE("xor(12, 10)", "6"),
        VALUE("xor(-1, 0)", "-1"),
        VALUE("plus(1, 2, 3, 4)", "10"),
        VALUE("minus(7, 2)", "5"),
        VALUE("mul(2, 3, 4)", "24"),
        VALUE("div(7, 2)", "3"),
        VALUE("mod(7, 3)", "1"),
        VALUE("rem(7, 3)", "1"),
        VALUE("pow(2, 10)", "1024"),
        VALUE("invmod(3, 7)", "5"),
        VALUE("invmod(3, -7)", "5"),
        VALUE("invmod(-3, 7)", "2"),
        VALUE("popc(255)", "8"),
        VALUE("popc(0)", "0"),
        VALUE("popc(-1)", "-1"),
        VALUE("hamdist(5, 3)", "2"),
        VALUE("hamdist(-5, -3)", "2"),
        VALUE("hamdist(1, -1)", "-1"),
        VALUE("hamdist(0, -1)", "-1"),
        VALUE("sqrt(10)", "3"),
        VALUE("sqrt(0)", "0"),
        VALUE("root(10, 2)", "3"),
        VALUE("root(-27, 3)", "-3"),
        VALUE("root(2^64, 2^40)", "1"),
        VALUE("root(-8, 2^40 + 1)", "-1"),
        VALUE("nextprime(100)", "101"),
        VALUE("nextprime(-5)", "2"),
        VALUE("Fib(10)", "55"),
        VALUE("fib(10)", "55"),
        VALUE("fib(1)", "1"),
        VALUE("fib(2)", "1"),
        VALUE("F(0)", "3"),
        VALUE("F(3)", "257"),
        VALUE("F(5)", "4294967297"),
        VALUE("F(-5)", "4294967297"),
        VALUE("M(0)", "0"),
        VALUE("M(5)", "31"),
        VALUE("M(-5)", "31"),
        VALUE("log2(8)", "3"),
        VALUE("log2(1)", "0"),
        VALUE("log2(2^100)", "100"),
        VALUE("log(8, 2)", "3"),
        VALUE("log(7, 2)", "2"),
        VALUE("log(1000, 10)", "3"),
        VALUE("log(999, 10)", "3"),
        VALUE("log(8, -2)", "3"),
        VALUE("log(2^64, 16)", "16"),
        // bases below -W act by the low word of their magnitude
        VALUE("log(8, -(2^32 + 2))", "3"),
        VALUE("F(-(2^32 + 5))", "4294967297"),
        VALUE("F(-(2^32))", "3"),
        VALUE("M(-(2^32 + 5))", "31"),
        VALUE("sqrt (16)", "4"),
        VALUE("gcd(2^10, mul(2, 3), 8)", "2"),
        VALUE("gcd(gcd(12, 18), 8)", "2"),
        SYNTAX("gcd(12)"),
        SYNTAX("pow(2, 3, 4)"),
        SYNTAX("sqrt(4, 2)"),
        SYNTAX("FIB(10)"),
        SYNTAX("f(3)"),
        SYNTAX("sqrtx(4)"),
        SYNTAX("sqrt"),
        SYNTAX("sqrt(4"),
        SYNTAX("gcd(1, 2"),
        SYNTAX("gcd(1 2)"),
        SYNTAX("log2(8, 2)"),
        SYNTAX("root(8)"),
        SYNTAX("sqrt()"),
        SYNTAX("gcd(,1)"),
        SYNTAX("gcd(1,)"),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprGrammar, EveryTableRowIsCallableWithItsArity) {
    int rows = 0;
    // The table ends at the row whose op is 0. An arity other than 1 or 2 is treated as a variable
    // count, tried here with three arguments.
    for (const function_entry* f = fns; f->op != 0; ++f, ++rows) {
        std::string args = f->arity == 1 ? "(5)" : f->arity == 2 ? "(5, 3)" : "(5, 3, 2)";
        const Outcome o = run(std::string(f->name) + args);
        // Just the return code is checked: a row passes if the call parses, whatever value or
        // failure the function yields for 5, 3 and 2.
        EXPECT_EQ(o.code, 0) << f->name;
        // one argument too many is refused by the fixed arities
        std::string more = f->arity == 1 ? "(5, 3)" : f->arity == 2 ? "(5, 3, 2)" : "(5)";
        // For the functions with a variable count the text tried is "(5)", one argument too few
        // instead of one too many.
        EXPECT_EQ(run(std::string(f->name) + more).code, 1) << f->name;
    }
    // Adding a function to the table means raising this count and the index below, which must
    // point at the closing row with the empty name.
    EXPECT_EQ(rows, 25);
    EXPECT_STREQ(fns[25].name, "");
}

TEST(ExprPower, SpecialCasesAndLimits) {
    // A negative exponent gives the quotient cut to an integer, so "2^(-1)" and "(-3)^(-2)" are 0,
    // and 0^(-1) is 0 without an error. For the bases 1 and -1 the size limit does not matter; the
    // parity of the exponent decides, even at 2^40 + 1. "4^2147483648" equals 2^(2^32), which
    // needs 2^32 + 1 bits, one more than is allowed.
    const Case cases[] = {
        VALUE("0^0", "1"),
        VALUE("0^5", "0"),
        VALUE("0^(-1)", "0"),
        VALUE("2^(-1)", "0"),
        VALUE("(-1)^(-3)", "-1"),
        VALUE("(-1)^(-2)", "1"),
        VALUE("(-1)^(2^40)", "1"),
        VALUE("(-1)^(2^40+1)", "-1"),
        VALUE("1^(2^40)", "1"),
        VALUE("12^3", "1728"),
        VALUE("(-12)^3", "-1728"),
        VALUE("(-2)^3", "-8"),
        VALUE("(-3)^(-2)", "0"),
        VALUE("5^0", "1"),
        VALUE("2^62", "4611686018427387904"),
        VALUE("(2^3)^(2^4) - 2^48", "0"),
        FAILS("2^(2^32)", "1", kPow),
        FAILS("4^2147483648", "1", kPow),
        FAILS("2^(10^30)", "1", kPow),
        FAILS("3^(2^32)", "1", kPow),
        FAILS("2^(2^32) + 1", "2", kPow),
    };
    for (const auto& c : cases) check(c);
}

// "!!" is the factorial applied twice, not the double factorial: "5!!" is 120!, not 5 * 3 * 1 =
// 15, and "3!!" is 6! = 720.
TEST(ExprFunctions, RepeatedFactorial) {
    mpz_t r, ref;
    mpz_inits(r, ref, nullptr);
    ASSERT_EQ(iEvalExprMPZ(r, "5!!"), 0);
    mpz_fac_ui(ref, 120);
    EXPECT_EQ(mpz_cmp(r, ref), 0);
    ASSERT_EQ(iEvalExprMPZ(r, "3!!"), 0);
    EXPECT_EQ(mpz_cmp_ui(r, 720), 0);
    mpz_clears(r, ref, nullptr);
}

TEST(ExprPower, LargeShiftIsExact) {
    mpz_t r, ref;
    mpz_inits(r, ref, nullptr);
    ASSERT_EQ(iEvalExprMPZ(r, "6^100000"), 0);
    mpz_ui_pow_ui(ref, 6, 100000);
    EXPECT_EQ(mpz_cmp(r, ref), 0);
    // 2^1000000 is a one followed by a million zero bits. A length of 1000001 bits together with a
    // single one bit allows no other positive value, so no reference number is needed.
    ASSERT_EQ(iEvalExprMPZ(r, "2^1000000"), 0);
    EXPECT_EQ(mpz_sizeinbase(r, 2), 1000001u);
    EXPECT_EQ(mpz_popcount(r), 1u);
    mpz_clears(r, ref, nullptr);
}

TEST(ExprModular, ModAndRemainder) {
    // Division rounds down: "7 / (-2)" is -4, and rem then takes the divisor's sign, 7 - 8 = -1.
    // mod gives a result that is not negative: "7 mod (-3)" is 1. A power under rem is reduced
    // modulo the magnitude first: 2^10 leaves 2 modulo 7, hence -2, whereas the plain 1024 gives
    // 1024 - 1029 = -5. Under a modulus a negative exponent means the inverse, so "2^(-1) rem 7"
    // is 4 because 2 * 4 = 8 = 7 + 1.
    const Case cases[] = {
        VALUE("7 / (-2)", "-4"),
        VALUE("(-7) / 2", "-4"),
        VALUE("7 rem (-2)", "-1"),
        VALUE("(-7) rem 2", "1"),
        VALUE("(-7) mod 3", "2"),
        VALUE("7 mod (-3)", "1"),
        VALUE("(2^100 + 1) mod 7", "3"),
        VALUE("(0 - 5) mod 3", "1"),
        VALUE("(2 - 5*3) mod 7", "1"),
        VALUE("(2^100 - 2^101) mod 1000", "624"),
        VALUE("2^10 rem (-7)", "-2"),
        VALUE("1024 rem (-7)", "-5"),
        VALUE("2^3 rem 1", "0"),
        VALUE("(-2)^3 rem 5", "2"),
        VALUE("2^(-1) rem 7", "4"),
        VALUE("2^(-1) mod 7", "4"),
        VALUE("2^(-1) rem 1", "0"),
        VALUE("2^(-1) mod 1", "0"),
        VALUE("2^(-2) rem (-7)", "-2"),
        VALUE("(2^3) rem 5", "3"),
        VALUE("7 mod 1", "0"),
        VALUE("(5 * 3) mod 4", "3"),
        VALUE("(2^(10^30)) mod 1000003", "529274"),
        VALUE("2^(10^30) rem 1000003", "529274"),
        // the failed factorial counts as 1, then reduced modulo 1
        FAILS("(10^30)! mod 1", "0", kFact),
    };
    for (const auto& c : cases) check(c);
}

// The modular paths against plain GMP on the benchmark expression.
TEST(ExprModular, LargePowersStaySmall) {
    // The reference builds both powers in full and reduces once at the end, so it shares no step
    // with a reduction done inside the evaluator.
    mpz_t r, a, b, m;
    mpz_inits(r, a, b, m, nullptr);
    ASSERT_EQ(iEvalExprMPZ(r, "(3^100000 + 5*7^99999) mod 1000003"), 0);
    EXPECT_EQ(iGlobalError, 0);
    mpz_set_ui(m, 1000003);
    mpz_ui_pow_ui(a, 3, 100000);
    mpz_ui_pow_ui(b, 7, 99999);
    // Adds 5 * b to a in place, completing 3^100000 + 5*7^99999 before the single reduction.
    mpz_addmul_ui(a, b, 5);
    mpz_mod(a, a, m);
    EXPECT_EQ(mpz_cmp(r, a), 0);
    // 2^(10^30) mod p by Fermat: the exponent reduced modulo p - 1
    mpz_ui_pow_ui(b, 10, 30);
    mpz_set_ui(a, 2);
    // The exponent has just 100 bits, so mpz_powm needs about a hundred squarings modulo m. This
    // confirms the constant 529274 that other tables in these tests use as a literal.
    mpz_powm(a, a, b, m);
    EXPECT_EQ(decimal(a), "529274");
    mpz_clears(r, a, b, m, nullptr);
}

TEST(ExprErrors, ZeroDivisorsAndMissingInverses) {
    // After a zero divisor the division as a whole counts as 1: "7 / (5 - 5) + 1" is 2. A zero
    // modulus is reported as a division by zero even for invmod, and the missing inverse is kept
    // for moduli that share a factor with the number, as 2 and 8 do. The same holds inside a
    // reduced sum: "(3 + 2^(-1)) mod 8" goes on as 3 + 1 = 4.
    const Case cases[] = {
        FAILS("7 / 0", "1", kDivZero),
        FAILS("7 % 0", "1", kDivZero),
        FAILS("7 mod 0", "1", kDivZero),
        FAILS("7 rem 0", "1", kDivZero),
        FAILS("2^3 rem 0", "1", kDivZero),
        FAILS("invmod(3, 0)", "1", kDivZero),
        FAILS("3 invmod 0", "1", kDivZero),
        FAILS("div(1, 0)", "1", kDivZero),
        FAILS("invmod(2, 4)", "1", kNoInverse),
        FAILS("2^(-1) rem 8", "1", kNoInverse),
        FAILS("2^(-1) rem (-8)", "1", kNoInverse),
        FAILS("2^(-1) mod 8", "1", kNoInverse),
        FAILS("(3 + 2^(-1)) mod 8", "4", kNoInverse),
        FAILS("(1 - 1/0) mod 5", "0", kDivZero),
        FAILS("7 / (5 - 5) + 1", "2", kDivZero),
    };
    for (const auto& c : cases) check(c);
}

TEST(ExprErrors, DomainAndSizeMessages) {
    // Each limit is probed at or just past its edge: base 256 is too large and base 1 too small
    // for log, fib refuses 0 and 10^9 + 1, and F refuses 32, whose value 2^(2^32) + 1 would exceed
    // 2^32 bits. Large negative bases are judged by their low 32 bits: -(2^32 + 1) acts as 1 and
    // is too small, -(2^32 + 300) acts as 300 and is too large.
    const Case cases[] = {
        FAILS("sqrt(-9)", "1", kSqrt),
        FAILS("sqrt(-4) * 3", "3", kSqrt),
        FAILS("sqrt(-1) + 5", "6", kSqrt),
        FAILS("root(-16, 2)", "1", kRootEven),
        FAILS("root(16, 0)", "1", kRootOrder),
        FAILS("root(16, -2)", "1", kRootOrder),
        FAILS("(2^32)!", "1", kFact),
        FAILS("(-(2^32))!", "1", kFact),
        FAILS("(2^32)#", "1", kPrim),
        FAILS("log(0, 2)", "1", kLogNonPos),
        FAILS("log(-8, 2)", "1", kLogNonPos),
        FAILS("log(5, 256)", "1", kLogLarge),
        FAILS("log(5, 2^40)", "1", kLogLarge),
        FAILS("log(8, 1)", "1", kLogSmall),
        FAILS("log(8, 0)", "1", kLogSmall),
        FAILS("log(8, -1)", "1", kLogSmall),
        FAILS("log(8, -(2^32 + 1))", "1", kLogSmall),
        FAILS("log(8, -(2^32))", "1", kLogSmall),
        FAILS("log(8, -256)", "1", kLogLarge),
        FAILS("log(8, -(2^32 + 300))", "1", kLogLarge),
        FAILS("log2(0)", "1", kLogNonPos),
        FAILS("log2(-4)", "1", kLogNonPos),
        FAILS("F(32)", "1", kMersenne),
        FAILS("F(2^32)", "1", kMersenne),
        FAILS("F(-32)", "1", kMersenne),
        FAILS("M(2^32)", "1", kMersenne),
        FAILS("fib(0)", "1", kFib),
        FAILS("fib(10^9 + 1)", "1", kFib),
        FAILS("fib(-1)", "1", kFib),
        FAILS("random(0)", "1", kRandom),
        FAILS("random(10^9 + 1)", "1", kRandom),
        FAILS("random(-3)", "1", kRandom),
        FAILS("2^(2^32)", "1", kPow),
    };
    for (const auto& c : cases) check(c);
}

// Results beyond 2^32 bits are refused before they are computed, with the
// operation's size message, and the evaluation goes on with 1.
// 166057046!, 3^2709822658 and 2977044472# are the smallest refused of
// their kind: n! has at most 2^32 bits up to n = 166057045, 3^n up to
// n = 2709822657, and n# surely up to 2977044471. The modular paths build
// no such value and refuse nothing.
TEST(ExprSize, HugeResultsAreRefused) {
    // "12!!" is 479001600!, well above the largest factorial allowed. For 6^(2^31) the odd part
    // 3^(2^31) has about 3.40e9 bits and the shift adds 2.15e9, together more than 4.29e9. A
    // factorial is refused even under mod, whereas powers, products and differences are reduced as
    // they are formed, so the two refused-size powers in the last case cancel to 0 without a
    // message.
    const Case cases[] = {
        FAILS("12!!", "1", kFact),
        FAILS("12!! + 5", "6", kFact),
        FAILS("(2^31)!", "1", kFact),
        FAILS("(-(2^31))!", "1", kFact),
        FAILS("166057046!", "1", kFact),
        FAILS("9371#^435465030", "1", kPow),
        FAILS("9371#^435465030 + 4", "5", kPow),
        FAILS("(-3)^(2^31 + 2^30)", "1", kPow),
        FAILS("3^2709822658", "1", kPow),
        // odd part and shift fit the word limit each, not together
        FAILS("6^(2^31)", "1", kPow),
        FAILS("4294967295#", "1", kPrim),
        FAILS("2977044472#", "1", kPrim),
        FAILS("2^4294967295 * 2", "1", kMul),
        FAILS("2^4294967295 * 2^4294967295 + 5", "6", kMul),
        FAILS("lcm(2^4294967295, 3)", "1", kLcm),
        FAILS("(2^31)! * 7 + 1", "8", kFact),
        FAILS("sqrt(-1) * 12!!", "1", kFact),
        FAILS("(12!!) mod 1000003", "1", kFact),
        VALUE("12! mod 1000003", "163"),
        VALUE("(9371#^435465030) mod 1000003", "682816"),
        VALUE("9371#^435465030 rem 1000003", "682816"),
        VALUE("(2^4294967295 * 2^4294967295) mod 1000003", "106649"),
        VALUE("(3^2709822658 - 3^2709822658) mod 7", "0"),
    };
    for (const auto& c : cases) check(c);
}

// Values up to the bound are still built: 2^4294967295, the largest power
// of two, as one shift; M(4294967295); products and lcms that reach 2^32
// bits; a power whose size by bit lengths, 1000000 * (4293 + 2) bits,
// would be over the bound while it has 1000000 * log2(3 * 2^4293).
TEST(ExprSize, ValuesUpToTheBoundAreBuilt) {
    // Size and count of one bits identify the results without decimal text, which would be very
    // costly at 2^32 bits, or 512 MiB. For (3*2^4293)^1000000 the odd part 3^1000000 has 1584963
    // bits and the shift adds 4293000000, giving 4294584963; the one bits all come from the odd
    // part.
    const struct {
        const char* text;
        size_t bits;
        size_t ones; // one bits
    } cases[] = {
        {"2^4294967295", 4294967296u, 1},         {"M(4294967295)", 4294967295u, 4294967295u},
        {"2^4294967294 * 2", 4294967296u, 1},     {"(3*2^4293)^1000000", 4294584963u, 793038},
        {"lcm(2^4294967295, 4)", 4294967296u, 1},
    };
    mpz_t r;
    mpz_init(r);
    for (const auto& c : cases) {
        // An evaluation that succeeds does not clear error, so the marker has to be set again for
        // every case or an earlier message would be taken for a new one.
        error = kUnset;
        ASSERT_EQ(iEvalExprMPZ(r, c.text), 0) << c.text;
        EXPECT_EQ(iGlobalError, 0) << c.text;
        EXPECT_EQ(error, kUnset) << c.text;
        EXPECT_EQ(mpz_sgn(r), 1) << c.text;
        EXPECT_EQ(mpz_sizeinbase(r, 2), c.bits) << c.text;
        EXPECT_EQ(mpz_popcount(r), c.ones) << c.text;
    }
    mpz_clear(r);
}

TEST(ExprFunctions, FactorialAndPrimorial) {
    // Both operators act on the magnitude, so "(-5)!" is 120. Repeated postfixes apply from the
    // left: "4##" is (4#)# = 6# = 30, and "3!##" is 6## = 30#. "2###" stays at 2 because 2# is 2
    // again.
    const Case cases[] = {
        VALUE("0!", "1"),
        VALUE("1!", "1"),
        VALUE("(-5)!", "120"),
        VALUE("10!", "3628800"),
        VALUE("0#", "1"),
        VALUE("1#", "1"),
        VALUE("2#", "2"),
        VALUE("3#", "6"),
        VALUE("10#", "210"),
        VALUE("(-10)#", "210"),
        VALUE("11#", "2310"),
        VALUE("5!#", "31610054640417607788145206291543662493274686990"),
        // a repeated postfix primorial: (3#)# = 6# = 2*3*5
        VALUE("3##", "30"),
        VALUE("2###", "2"),
        VALUE("4##", "30"),
        VALUE("3!##", "6469693230"),
    };
    for (const auto& c : cases) check(c);
}

// The primorial must be the product of the primes up to n, found here by a
// sieve of the test's own, for every n up to 3000.
TEST(ExprFunctions, PrimorialMatchesSieveProduct) {
    const unsigned limit = 3000;
    std::vector<bool> composite(limit + 1, false);
    mpz_t product, r;
    // The product starts at 1, the empty product, which is the expected value of 0# and 1#.
    mpz_init_set_ui(product, 1);
    mpz_init(r);
    for (unsigned n = 0; n <= limit; ++n) {
        // By the time the loop reaches n, every smaller prime has already marked its multiples, so
        // an unmarked n is prime. The product is extended before the comparison, since n# includes
        // n itself.
        if (n >= 2 && !composite[n]) {
            mpz_mul_ui(product, product, n);
            for (unsigned k = 2 * n; k <= limit; k += n) composite[k] = true;
        }
        ASSERT_EQ(iEvalExprMPZ(r, (std::to_string(n) + "#").c_str()), 0);
        // ASSERT stops at the first wrong n. A wrong primorial would probably spoil many that
        // follow and flood the report.
        ASSERT_EQ(mpz_cmp(r, product), 0) << n << "#";
    }
    mpz_clears(product, r, nullptr);
}

TEST(ExprFunctions, RandomStaysInRange) {
    mpz_t r;
    mpz_init(r);
    // The value cannot be predicted, so the test checks just the range: not negative and no longer
    // than the requested bits. For 1 bit the result 0 passes too, since mpz_sizeinbase gives 1 for
    // zero.
    for (int bits : {1, 2, 7, 64, 1000}) {
        ASSERT_EQ(iEvalExprMPZ(r, ("random(" + std::to_string(bits) + ")").c_str()), 0);
        EXPECT_EQ(iGlobalError, 0);
        EXPECT_GE(mpz_sgn(r), 0);
        EXPECT_LE(mpz_sizeinbase(r, 2), static_cast<size_t>(bits));
    }
    mpz_clear(r);
}

// error keeps the message of the last failure in evaluation order: left
// before right, except that mod evaluates its modulus first.
TEST(ExprErrors, LastMessageFollowsEvaluationOrder) {
    // Both sides fail in each case, so the surviving message shows which ran last. With rem the
    // modulus comes last and leaves the log2 message; with mod it comes first, so the left side's
    // message remains. The values follow from counting each failure as 1: the last case is (1 + 1)
    // mod (1 + 6) = 2.
    const Case cases[] = {
        FAILS("sqrt(-1) + log2(0)", "2", kLogNonPos),
        FAILS("log2(0) + sqrt(-1)", "2", kSqrt),
        FAILS("sqrt(-1) rem (log2(0) + 5)", "1", kLogNonPos),
        FAILS("sqrt(-1) mod (log2(0) + 5)", "1", kSqrt),
        FAILS("fib(0) * random(0)", "1", kRandom),
        FAILS("gcd(fib(0), sqrt(-1), log2(0))", "1", kLogNonPos),
        FAILS("(fib(0) + 1) mod (sqrt(-1) + 6)", "2", kFib),
    };
    for (const auto& c : cases) check(c);
}

// A syntax error leaves the message of an earlier evaluation in place.
TEST(ExprErrors, SyntaxErrorKeepsEarlierMessage) {
    mpz_t r;
    mpz_init(r);
    // Calls the entry directly instead of through run(), which would reset error and hide whether
    // a message survives from one call to the next.
    EXPECT_EQ(iEvalExprMPZ(r, "sqrt(-9)"), 0);
    EXPECT_EQ(iGlobalError, 1);
    EXPECT_EQ(mpz_cmp_ui(r, 1), 0);
    EXPECT_STREQ(error, kSqrt);
    EXPECT_EQ(iEvalExprMPZ(r, "2 +"), 1);
    EXPECT_EQ(iGlobalError, 1);
    // The syntax error overwrites the 1 left by the previous call with 0, while the message stays.
    EXPECT_EQ(mpz_sgn(r), 0);
    EXPECT_STREQ(error, kSqrt);
    EXPECT_EQ(iEvalExprMPZ(r, "2 + 2"), 0);
    EXPECT_EQ(iGlobalError, 0);
    EXPECT_STREQ(error, kSqrt); // never cleared
    mpz_clear(r);
}

TEST(ExprEntry, CallersTextIsNotChanged) {
    // A writable array, so a change made through the pointer would show in the comparison. The
    // text has blanks to trim at both ends and a "**", the places where an evaluator might be
    // tempted to edit in place.
    char text[] = " \t2**3 \n";
    const std::string before = text;
    mpz_t r;
    mpz_init(r);
    EXPECT_EQ(iEvalExprMPZ(r, text), 0);
    EXPECT_EQ(mpz_cmp_ui(r, 8), 0);
    EXPECT_EQ(before, text);
    mpz_clear(r);
}

// Real numbers from prime-gap records, with their decimal digit counts,
// checked against GMP's own primorial arithmetic.
TEST(ExprEntry, PrimeGapRecordExpressions) {
    const struct {
        const char* text;
        // Read only when multiplier_text is null; otherwise the multiplier is parsed from that
        // text and this field is a placeholder 0.
        unsigned long multiplier;
        const char* multiplier_text;
        unsigned long n, divisor;
        long offset;
        // Decimal length of the result, a check that does not depend on the reference computation
        // below.
        size_t digits;
    } cases[] = {
        {"1111111111111111111 * 9371# / 435465030 - 71956", 0, "1111111111111111111", 9371,
         435465030, -71956, 4029},
        {"191 * 9221# / 30 - 49204", 191, nullptr, 9221, 30, -49204, 3957},
        {"10441*7589#/2310-72034", 10441, nullptr, 7589, 2310, -72034, 3254},
        {"1 * 22697# / 510510 - 154772", 1, nullptr, 22697, 510510, -154772, 9778},
        {"6397# / 147930 - 66818", 1, nullptr, 6397, 147930, -66818, 2748},
    };
    mpz_t r, ref;
    mpz_inits(r, ref, nullptr);
    for (const auto& c : cases) {
        ASSERT_EQ(iEvalExprMPZ(r, c.text), 0) << c.text;
        EXPECT_EQ(iGlobalError, 0) << c.text;
        EXPECT_EQ(decimal(r).size(), c.digits) << c.text;
        mpz_primorial_ui(ref, c.n);
        if (c.multiplier_text != nullptr) {
            mpz_t m;
            mpz_init_set_str(m, c.multiplier_text, 10);
            mpz_mul(ref, ref, m);
            mpz_clear(m);
        } else {
            mpz_mul_ui(ref, ref, c.multiplier);
        }
        // The division must be exact for the formula to make sense. For example 2310 = 2*3*5*7*11
        // divides 7589#, so the floor division that follows loses nothing.
        EXPECT_TRUE(mpz_divisible_ui_p(ref, c.divisor)) << c.text;
        mpz_fdiv_q_ui(ref, ref, c.divisor);
        // mpz_sub_ui takes an unsigned operand, so the offset is negated first: -71956 becomes a
        // subtraction of 71956. This needs every offset in the table to be zero or negative.
        mpz_sub_ui(ref, ref, static_cast<unsigned long>(-c.offset));
        EXPECT_EQ(mpz_cmp(r, ref), 0) << c.text;
    }
    mpz_clears(r, ref, nullptr);
}

// Nesting up to 10000 levels is accepted; one more is a syntax error, and
// far deeper texts end the same way instead of overflowing the stack.
TEST(ExprLimits, NestingDepth) {
    // Pairs of cases stand on both sides of the limit for parentheses, calls, right-nested powers
    // and postfix chains, and runs of 200000 go far past it. A sign directly before a parenthesis
    // does not add a level of its own, so 10000 times "-(" passes, but a further "-1" inside is
    // one level too many. The operands are mostly 1 to keep the arithmetic trivial.
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {repeat("(", 10000) + "7" + repeat(")", 10000), 0},
        {repeat("(", 10001) + "7" + repeat(")", 10001), 1},
        {repeat("(", 200000) + "7" + repeat(")", 200000), 1},
        {repeat("sqrt(", 10000) + "1" + repeat(")", 10000), 0},
        {repeat("sqrt(", 10001) + "1" + repeat(")", 10001), 1},
        {repeat("1^", 10000) + "1", 0},
        {repeat("1^", 10001) + "1", 1},
        {repeat("1^", 200000) + "1", 1},
        {repeat("-(", 5000) + "1" + repeat(")", 5000), 0},
        {repeat("-(", 10000) + "1" + repeat(")", 10000), 0},
        {repeat("-(", 10000) + "-1" + repeat(")", 10000), 1},
        {"1" + repeat("!", 10000), 0},
        {"1" + repeat("!", 10001), 1},
        // a right operand nests: two levels per parenthesis
        {repeat("(-", 5000) + "1" + repeat("-1)", 5000), 0},
        {repeat("(-", 5001) + "1" + repeat("-1)", 5001), 1},
        {"1" + repeat("+(1", 10000) + repeat(")", 10000), 0},
        {"1" + repeat("+(1", 10001) + repeat(")", 10001), 1},
        // each mod of a term is a level: its left operand is walked modulo
        // the modulus, which comes first
        {"1" + repeat("*1 mod 7", 4999), 0},
        {"1" + repeat("*1 mod 7", 5001), 1},
    };
    mpz_t r;
    mpz_init(r);
    for (const auto& c : cases) {
        EXPECT_EQ(iEvalExprMPZ(r, c.text.c_str()), c.code)
            << c.text.substr(0, 40) << "... (" << c.text.size() << " bytes)";
        // No operation in these texts can fail, so the flag has to agree with the code: 0 after an
        // evaluation, 1 after a syntax error.
        EXPECT_EQ(iGlobalError, c.code);
    }
    mpz_clear(r);
}

// The digit-limited entry: the work is bounded before anything is
// evaluated; within the limit the results are those of iEvalExprMPZ.
TEST(ExprEntry, DigitLimitRefusesBeforeEvaluating) {
    const char kBeyond[] = "expression beyond the digit limit";
    // 10^99, a number of 100 digits. Both strings must stay alive while the table is used, because
    // its cases hold their c_str() pointers.
    const std::string e99 = "1" + std::string(99, '0');
    const std::string prime = "1" + std::string(97, '0') + "267"; // nextprime(10^100)
// Refusal by the digit limit: code 2, value 0 and, unlike a syntax error, a message in error.
#define BEYOND(text)                                                                               \
    { text, 2, 1, "0", kBeyond }
    // The limit is applied in bits, about 3.32 per digit: 10^99 needs 329 bits and passes at 100
    // digits, 10^100 needs 333 and does not. Syntax is judged first, so a broken text gives code 1
    // under any limit, and a limit of 0 means none. Operations that would be refused anyway count
    // as 1, so "(2^40)! + 5" fits 20 digits, and a power under rem is not charged for its full
    // size.
    const struct {
        unsigned long digits;
        Case expect;
    } cases[] = {
        {100, VALUE("10^99", e99.c_str())},
        {100, BEYOND("10^100")},
        {1, VALUE("7", "7")},
        {1, BEYOND("9")}, // 4 bits, more than 3.32
        {5, SYNTAX("2^10 +")},
        {0, SYNTAX("2^10 +")},
        {5, FAILS("sqrt(-4) + 2^3", "9", kSqrt)},
        {20, FAILS("(2^40)! + 5", "6", kFact)},
        {20, FAILS("12!! mod 7", "1", kFact)},
        {40, VALUE("2^(10^30) rem 1000003", "529274")},
        {1000000, BEYOND("3^(2^31)")},
        {1000000, BEYOND("(2^30)#")},
        {1000000, BEYOND("nextprime(10^100000)")},
        {1000, VALUE("nextprime(10^100)", prime.c_str())},
        {1000000, BEYOND("3^(2^31) + sqrt(-1)")}, // before any evaluation
        {0, VALUE("2^31 * 3", "6442450944")},
    };
#undef BEYOND
    for (const auto& c : cases) check(c.expect, iEvalExprMPZMaxDigits, c.digits);
}

// Chains of any length: operators and arguments grouped from the left are
// walked in a loop, not by recursion, so only real nesting is limited (the
// sanitizer build runs this on its larger frames too).
TEST(ExprLimits, FlatChainsOfAnyLength) {
    // The chains are up to 200000 links long, twenty times the nesting limit. Expected values
    // follow by hand: 200000 threes are 600000 = 7 * 85714 + 2, and 3^100000 leaves 4 modulo 7
    // because powers of 3 repeat every 6 steps and 3^4 = 81 = 77 + 4. The 9999 minus signs are an
    // odd number, hence -100001.
    const struct {
        std::string text;
        const char* value;
    } cases[] = {
        {"1" + repeat("+1", 10001), "10002"},
        {"1" + repeat("+1", 199999), "200000"},
        {"1" + repeat("*1", 10001), "1"},
        {"1" + repeat("*1", 200000), "1"},
        {"gcd(6" + repeat(",6", 10001) + ")", "6"},
        {"gcd(6" + repeat(",6", 199999) + ")", "6"},
        {"0" + repeat("-1", 200000), "-200000"},
        {"plus(1" + repeat(",1", 199999) + ")", "200000"},
        {"lcm(2" + repeat(",3,2", 100000) + ")", "6"},
        {"xor(1" + repeat(",1", 200000) + ")", "1"},
        {"1" + repeat(" plus 1 minus 1", 100000), "1"},
        {"1" + repeat("*6/3 div 2", 100000), "1"},
        {"1" + repeat("*3 rem 7", 100000), "4"}, // 3^100000 mod 7
        {"(" + repeat("3+", 199999) + "3) mod 7", "2"},
        {"(" + repeat("2*", 199999) + "2) mod 1000003", "860770"},
        {repeat("(", 9000) + "1" + repeat("+1)", 9000) + repeat("+1", 100000), "109001"},
        {"sqrt(" + repeat("1+", 200000) + "1)", "447"},
        // a chain inside real nesting, and nesting inside a chain
        {repeat("-(", 9999) + "1" + repeat("+1", 100000) + repeat(")", 9999), "-100001"},
        {"1" + repeat("+(-(-1))", 100000), "100001"},
    };
    mpz_t r, ref;
    mpz_inits(r, ref, nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(iEvalExprMPZ(r, c.text.c_str()), 0)
            << c.text.substr(0, 40) << "... (" << c.text.size() << " bytes)";
        EXPECT_EQ(iGlobalError, 0) << c.text.substr(0, 40);
        mpz_set_str(ref, c.value, 10);
        // The comparison is made on integers; decimal(r) is computed just for the report of a
        // failure.
        EXPECT_EQ(mpz_cmp(r, ref), 0) << c.text.substr(0, 40) << " gives " << decimal(r);
    }
    mpz_clears(r, ref, nullptr);
}

// Trees are released after evaluation and after syntax errors, and the
// random state before it is set up again: many calls hold no more memory
// than a few. (The sanitizer build also runs LeakSanitizer here.)
TEST(ExprEntry, CallsLoseNoMemory) {
    // A mix of full evaluations, failed operations, syntax errors found at different depths and an
    // empty text, so that each way out of the evaluator is repeated many times.
    const char* const texts[] = {
        "1111111111111111111 * 9371# / 435465030 - 71956",
        "gcd(1, 2, 3) + random(100)",
        "2 + * 3",
        "sqrt(sqrt(sqrt(-1)))",
        "(((1+",
        "12abc + 0x1f",
        "",
        "2 3",
        "(2^100 + 1) mod 7",
        "2^(-1) rem 8",
        "fib(0) + M(5)",
    };
    mpz_t r;
    mpz_init(r);
    auto batch = [&](int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (const char* t : texts) iEvalExprMPZ(r, t);
    };
    // A warm-up round. Allocations that are made once and kept, and the growth of r to its largest
    // size, happen here and do not count as losses in the measurement.
    batch(20);
    // uordblks is the number of bytes malloc has in use. The next batch makes 500 * 11 = 5500
    // calls, so even one small block lost now and then changes it.
    const size_t before = mallinfo2().uordblks;
    batch(500);
    const size_t after = mallinfo2().uordblks;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer replaces malloc, so glibc's counters say nothing about these calls. The
    // leak check returns non-zero if it finds unreachable blocks.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    // Exact equality, with no tolerance: the two readings follow the same texts in the same order,
    // so everything allocated in between must have been released.
    EXPECT_EQ(after, before);
#endif
    (void)before;
    (void)after;
    mpz_clear(r);
}

} // namespace
