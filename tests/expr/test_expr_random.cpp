// Randomized checks of the evaluator. Random well-formed expressions are
// built together with their value, computed here directly with GMP, and
// their text is written with the fewest parentheses the precedence allows,
// in random spellings (word operators, "**", number bases, blanks). Then
// thousands of random byte strings and mutated expressions must neither
// crash nor hang nor leak (the sanitizer build checks the last). Results
// beyond 2^32 bits (12!!) are refused by the size guard and run; valid
// inputs that would merely be slow (11!!, 2^4294967295) are left out by the
// evaluator's own work-budget estimate.
#include "qel.h"
#include "expr_internal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Value holder that can be copied into the generator's results.
struct Z {
    mpz_t v;
    Z() { mpz_init(v); }
    Z(const Z& o) { mpz_init_set(v, o.v); }
    Z& operator=(const Z& o) {
        mpz_set(v, o.v);
        return *this;
    }
    ~Z() { mpz_clear(v); }
};

// A generated expression: its text, its value, whether an operation in it
// fails, its precedence level (1 additive or signed, 2 term, 3 power, 4
// primary) and whether its root node is a power (for the rem shortcut).
struct Gen {
    std::string text;
    Z value;
    bool failed = false;
    int level = 4;
    bool root_pow = false;
};

class Generator {
  public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    Gen any(int depth) {
        if (depth <= 0) return literal();
        switch (pick(11)) {
        case 0:
        case 1:
            return literal();
        case 2:
            return sign(depth);
        case 3:
        case 4:
            return additive(depth);
        case 5:
        case 6:
            return multiplicative(depth);
        case 7:
            return power(depth);
        case 8:
            return call(depth);
        case 9:
            return factorial();
        default:
            return sqrt_call(depth);
        }
    }

    std::string blanks() { return std::string(pick(4) == 0 ? pick(3) : 0, ' '); }

  private:
    std::mt19937 rng_;

    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

    // Parenthesises g when its level is below what the position needs.
    Gen at_least(Gen g, int level) {
        if (g.level >= level) return g;
        std::string t = "(";
        t += blanks();
        t += g.text;
        t += blanks();
        t += ')';
        g.text = std::move(t);
        g.level = 4;
        return g;
    }

    Gen literal() {
        Gen g;
        const unsigned bits = pick(5) == 0 ? 1 + pick(100) : 1 + pick(8);
        mpz_set_ui(g.value.v, 0);
        for (unsigned i = 0; i < bits; ++i)
            if (pick(2)) mpz_setbit(g.value.v, i);
        char* s = nullptr;
        switch (pick(6)) {
        case 0:
            s = mpz_get_str(nullptr, 16, g.value.v);
            g.text = std::string(pick(2) ? "0x" : "0X") + s;
            break;
        case 1:
            s = mpz_get_str(nullptr, 2, g.value.v);
            g.text = std::string("0b") + s;
            break;
        case 2:
            s = mpz_get_str(nullptr, 8, g.value.v);
            g.text = std::string("0") + s;
            break;
        default:
            s = mpz_get_str(nullptr, 10, g.value.v);
            g.text = s;
            break;
        }
        free(s);
        g.text = blanks() + g.text;
        return g;
    }

    // A leading sign covers the whole first term: only terms follow it.
    Gen sign(int depth) {
        Gen c = at_least(any(depth - 1), 2);
        Gen g;
        g.failed = c.failed;
        g.level = 1;
        switch (pick(3)) {
        case 0:
            g.text = "-" + c.text;
            mpz_neg(g.value.v, c.value.v);
            break;
        case 1:
            g.text = "~" + c.text;
            mpz_com(g.value.v, c.value.v);
            break;
        default:
            g.text = "+" + c.text;
            mpz_set(g.value.v, c.value.v);
            break;
        }
        g.text = blanks() + g.text;
        return g;
    }

    Gen additive(int depth) {
        Gen a = at_least(any(depth - 1), 1);
        Gen b = at_least(any(depth - 1), 2);
        Gen g;
        g.failed = a.failed || b.failed;
        g.level = 1;
        const bool add = pick(2);
        const char* op = add ? (pick(3) ? "+" : " plus ") : (pick(3) ? "-" : " minus ");
        g.text = a.text + blanks() + op + b.text;
        if (add) {
            mpz_add(g.value.v, a.value.v, b.value.v);
        } else {
            mpz_sub(g.value.v, a.value.v, b.value.v);
        }
        return g;
    }

    Gen multiplicative(int depth) {
        Gen a = at_least(any(depth - 1), 2);
        Gen b = at_least(any(depth - 1), 3);
        Gen g;
        g.failed = a.failed || b.failed;
        g.level = 2;
        static const char* const kMul[] = {"*", " times ", " mul "};
        static const char* const kDiv[] = {"/", " thru ", " through ", " div "};
        static const char* const kMod[] = {"%", " mod "};
        const char* op;
        const bool zero = mpz_sgn(b.value.v) == 0;
        switch (pick(4)) {
        case 0:
            op = kMul[pick(3)];
            mpz_mul(g.value.v, a.value.v, b.value.v);
            break;
        case 1:
            op = kDiv[pick(4)];
            if (zero) {
                fail(g);
            } else {
                mpz_fdiv_q(g.value.v, a.value.v, b.value.v);
            }
            break;
        case 2:
            // mod takes the residue modulo |b|; inside, failures count as 1
            // just as at full size
            op = kMod[pick(2)];
            if (zero) {
                g.failed = b.failed;
                fail(g);
            } else {
                Z m;
                mpz_abs(m.v, b.value.v);
                mpz_mod(g.value.v, a.value.v, m.v);
            }
            break;
        default:
            op = " rem ";
            if (zero) {
                fail(g);
            } else if (a.root_pow) {
                // a is base^e with e >= 0: the shortcut's negated residue
                Z m;
                mpz_abs(m.v, b.value.v);
                mpz_mod(g.value.v, a.value.v, m.v);
                if (mpz_sgn(b.value.v) < 0) mpz_neg(g.value.v, g.value.v);
            } else {
                mpz_fdiv_r(g.value.v, a.value.v, b.value.v);
            }
            break;
        }
        g.text = a.text + blanks() + op + b.text;
        return g;
    }

    // base ^ e with a primary base and a small exponent literal, spelled
    // "^" or "**", sometimes a right-grouped chain e1 ^ e2.
    Gen power(int depth) {
        Gen a = at_least(any(depth - 1), 4);
        Gen g;
        g.failed = a.failed;
        g.level = 3;
        g.root_pow = true;
        unsigned e = pick(5);
        std::string exponent = std::to_string(e);
        if (pick(4) == 0) {
            const unsigned e1 = 1 + pick(2), e2 = pick(3);
            e = e2 == 0 ? 1 : (e2 == 1 ? e1 : e1 * e1);
            exponent = std::to_string(e1) + blanks() + "^" + blanks() + std::to_string(e2);
        }
        // "**" is rewritten to " ^"; a base ending in "*"-free text is safe
        g.text = a.text + blanks() + (pick(3) == 0 ? "**" : "^") + blanks() + exponent;
        mpz_pow_ui(g.value.v, a.value.v, e);
        return g;
    }

    Gen call(int depth) {
        static const struct {
            const char* name;
            void (*fold)(mpz_ptr, mpz_srcptr, mpz_srcptr);
        } kFns[] = {{"gcd", mpz_gcd}, {"lcm", mpz_lcm},  {"and", mpz_and}, {"ior", mpz_ior},
                    {"xor", mpz_xor}, {"plus", mpz_add}, {"mul", mpz_mul}};
        const auto& f = kFns[pick(7)];
        const unsigned args = 2 + pick(3);
        Gen g;
        g.text = blanks() + f.name + blanks() + "(";
        for (unsigned i = 0; i < args; ++i) {
            Gen a = any(depth - 1);
            g.failed = g.failed || a.failed;
            if (i > 0) g.text += blanks() + ",";
            g.text += a.text + blanks();
            if (i == 0) {
                mpz_set(g.value.v, a.value.v);
            } else {
                f.fold(g.value.v, g.value.v, a.value.v);
            }
        }
        g.text += ")";
        return g;
    }

    // n! or, for small n, the primorial (n!)#.
    Gen factorial() {
        Gen g;
        const unsigned n = pick(13);
        g.text = blanks() + std::to_string(n) + "!";
        mpz_fac_ui(g.value.v, n);
        if (n <= 7 && pick(3) == 0) {
            g.text += "#";
            mpz_primorial_ui(g.value.v, mpz_get_ui(g.value.v));
        }
        return g;
    }

    Gen sqrt_call(int depth) {
        Gen a = any(depth - 1);
        Gen g;
        g.failed = a.failed;
        g.text = blanks() + "sqrt" + blanks() + "(" + a.text + blanks() + ")";
        if (mpz_sgn(a.value.v) < 0) {
            fail(g);
        } else {
            mpz_sqrt(g.value.v, a.value.v);
        }
        return g;
    }

    static void fail(Gen& g) {
        g.failed = true;
        mpz_set_ui(g.value.v, 1);
    }
};

std::string decimal(mpz_srcptr z) {
    char* s = mpz_get_str(nullptr, 10, z);
    std::string out = s;
    free(s);
    return out;
}

TEST(ExprRandom, WellFormedExpressionsMatchDirectEvaluation) {
    Generator gen(20240601);
    mpz_t r;
    mpz_init(r);
    const char* const kEdges[] = {"", " ", "\t", "\n", " \t\r\n"};
    for (int i = 0; i < 4000; ++i) {
        const Gen g = gen.any(1 + i % 5);
        const std::string text = std::string(kEdges[i % 5]) + g.text + kEdges[(i / 5) % 5];
        ASSERT_EQ(iEvalExprMPZ(r, text.c_str()), 0) << text;
        EXPECT_EQ(iGlobalError, g.failed ? 1 : 0) << text;
        EXPECT_TRUE(mpz_cmp(r, g.value.v) == 0)
            << text << "\n gives " << decimal(r).substr(0, 60) << "\n expected "
            << decimal(g.value.v).substr(0, 60);
    }
    mpz_clear(r);
}

// The draws of random() can be replayed: every call seeds a 128-bit linear
// congruential state with t * (c + 314159311) + 1 modulo 2^32, t the
// calendar second and c the processor-time reading at the call. Both are
// bracketed by readings before and after the call, so a search over the
// few candidate seeds finds the call's own and shows in which order its
// draws were taken.
struct Draws {
    Z first, second;
};

template <typename Match>
bool some_seed_matches(time_t t0, time_t t1, clock_t c0, clock_t c1, Match match) {
    gmp_randstate_t st;
    Draws d;
    bool found = false;
    for (time_t t = t0; t <= t1 && !found; ++t) {
        for (clock_t c = c0; c <= c1 && !found; ++c) {
            const uint32_t seed =
                static_cast<uint32_t>(t) * (static_cast<uint32_t>(c) + 314159311u) + 1u;
            gmp_randinit_lc_2exp_size(st, 128);
            gmp_randseed_ui(st, seed);
            mpz_urandomb(d.first.v, st, 64);
            mpz_urandomb(d.second.v, st, 64);
            gmp_randclear(st);
            found = match(d);
        }
    }
    return found;
}

TEST(ExprRandom, DrawsFollowTheSeedAndTheEvaluationOrder) {
    mpz_t r;
    mpz_init(r);
    const struct {
        const char* text;
        bool right_first; // the value is the later draw
    } cases[] = {
        // plain operators: left operand first, so the high half is the first draw
        {"random(64) * 2^64 + random(64)", false},
        // mod: the modulus first; the value is the left operand, drawn second
        {"random(64) mod (2^200 + random(64))", true},
        {"random(64) rem (2^200 + random(64))", false},
    };
    for (const auto& c : cases) {
        const time_t t0 = time(nullptr);
        const clock_t c0 = clock();
        ASSERT_EQ(iEvalExprMPZ(r, c.text), 0);
        const clock_t c1 = clock();
        const time_t t1 = time(nullptr);
        const bool found = some_seed_matches(t0, t1, c0, c1, [&](const Draws& d) {
            if (std::string(c.text).find('*') != std::string::npos) {
                Z v;
                mpz_mul_2exp(v.v, d.first.v, 64);
                mpz_add(v.v, v.v, d.second.v);
                return mpz_cmp(v.v, r) == 0;
            }
            return mpz_cmp(c.right_first ? d.second.v : d.first.v, r) == 0;
        });
        EXPECT_TRUE(found) << c.text;
    }
    mpz_clear(r);
}

// Whether the text, prepared and parsed as the entry point does, parses and
// stays within the work budget when it does; refusals by the size guard are
// inside the budget.
bool parses_cheaply(const std::string& text, bool* parses) {
    const std::string prepared = qel::expr::prepare_text(text.c_str());
    qel::expr::ExprTree tree;
    expr_node* root = nullptr;
    qel::expr::parse(prepared.c_str(), tree, &root);
    *parses = root != nullptr;
    return root == nullptr || qel::expr::within_budget(root, 1 << 18);
}

// The filter of the robustness runs: refusals of the size guard are cheap
// and run, valid but slow inputs are left out.
TEST(ExprRobustness, BudgetLeavesOutOnlySlowInputs) {
    const struct {
        const char* text;
        bool cheap;
    } cases[] = {
        {"10!", true},
        {"12!! + 5", true},
        {"(2^31)!", true},
        {"(2^40)! * 3", true},
        {"9371#^435465030", true},
        {"(9371#^435465030) mod 1000003", true},
        {"6^(2^31)", true},
        {"2^(10^30) rem 1000003", true},
        {"(3^100000 + 5*7^99999) mod 1000003", true},
        {"1111111111111111111 * 9371# / 435465030 - 71956", true},
        {"gcd(2^100000, 3^50000) + sqrt(10^5000)", true},
        {"11!!", false},
        {"2^4294967295", false},
        {"2^4294967295 * 2^4294967295", false},
        {"M(4294967295)", false},
        {"fib(10^9)", false},
        {"random(10^9)", false},
        {"nextprime(2^3000)", false},
        {"3^(2^(2^20)) rem 7", false},
        {"(random(5)+10)!!", false}, // 10!! is valid and slow
        {"(-12)!! + (-(2^40))!", true},
        {"(-6)^(2^31) + 6^(-(2^31))", true},
    };
    for (const auto& c : cases) {
        bool parses = false;
        EXPECT_EQ(parses_cheaply(c.text, &parses), c.cheap) << c.text;
        EXPECT_TRUE(parses) << c.text;
    }
}

// What the robustness runs did: inputs evaluated, and evaluations that
// reported a size message (refusals that a filter by sizes alone would
// have left out).
struct Tally {
    int evaluated = 0;
    int size_refusals = 0;
};

bool is_size_message(const char* m) {
    static const char* const kSize[] = {
        "result of `pow' operator too large", "result of `!' operator too large",
        "result of `#' operator too large",   "result of `*' operator too large",
        "result of `lcm' operator too large",
    };
    for (const char* k : kSize)
        if (m != nullptr && std::string(m) == k) return true;
    return false;
}

// Runs one input if cheap; checks the entry point's result conventions.
void run_checked(const std::string& text, mpz_ptr r, Tally* tally) {
    bool parses = false;
    if (!parses_cheaply(text, &parses)) return;
    error = nullptr;
    const int code = iEvalExprMPZ(r, text.c_str());
    ++tally->evaluated;
    ASSERT_EQ(code, parses ? 0 : 1) << text;
    if (code == 1) {
        ASSERT_EQ(iGlobalError, 1) << text;
        ASSERT_EQ(mpz_sgn(r), 0) << text;
    } else if (iGlobalError == 1) {
        ASSERT_NE(error, nullptr) << text;
        if (is_size_message(error)) ++tally->size_refusals;
    }
}

TEST(ExprRobustness, RandomBytes) {
    std::mt19937 rng(7);
    const std::string kAlphabet = "0123456789 ()+-*/%^!#~,xabfFMgcdlmnoprstuvwiqhe\t\n";
    mpz_t r;
    mpz_init(r);
    Tally tally;
    for (int i = 0; i < 20000; ++i) {
        std::string text(rng() % 24, '\0');
        for (char& c : text) {
            // mostly the expression alphabet, sometimes any byte but NUL
            c = rng() % 4 != 0 ? kAlphabet[rng() % kAlphabet.size()]
                               : static_cast<char>(1 + rng() % 255);
        }
        run_checked(text, r, &tally);
    }
    EXPECT_GT(tally.evaluated, 15000);
    mpz_clear(r);
}

TEST(ExprRobustness, MutatedExpressions) {
    const std::vector<std::string> seeds = {
        "1111111111111111111 * 9371# / 435465030 - 71956",
        "191 * 9221# / 30 - 49204",
        "10441*7589#/2310-72034",
        "1 * 22697# / 510510 - 154772",
        "6397# / 147930 - 66818",
        "(3^100000 + 5*7^99999) mod 1000003",
        "2^(10^30) rem 1000003",
        "gcd(12, 18, 8) + lcm(4, 6) * root(-27, 3) - log(1000, 10) + log2(8)",
        "F(5) mod M(7) + fib(20) - popc(255) * hamdist(5, 3) + invmod(3, 7)",
        "-2^2 + ~5 - 7 mod (-3) + 2**3**2 - 5!# + xor(1, 2, 3) plus 4 times 2",
        "sqrt(-4) * 3 + nextprime(1000) thru 7 through 2 div 1 minus 3",
        // results beyond 2^32 bits, refused by the size guard
        "12!! + 5 * 9371#^435465030",
        "(2^31)! - lcm(2^4294967295, 3) + 2^4294967295 * 2^4294967295",
        "6^(2^31) + 166057046! * 2977044472#",
    };
    std::mt19937 rng(11);
    const std::string kInsert = "0123456789 ()+-*/%^!#~,-";
    Generator gen(99);
    mpz_t r;
    mpz_init(r);
    Tally tally;
    for (int i = 0; i < 20000; ++i) {
        std::string text = i % 3 == 0 ? gen.any(4).text : seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, kInsert[rng() % kInsert.size()]);
                break;
            case 2:
                text[at] = kInsert[rng() % kInsert.size()];
                break;
            default: // duplicate a slice
                text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 6));
                break;
            }
        }
        run_checked(text, r, &tally);
    }
    EXPECT_GT(tally.evaluated, 10000);
    // mutants of the seeds beyond 2^32 bits are run, not left out
    EXPECT_GT(tally.size_refusals, 0);
    mpz_clear(r);
}

} // namespace
