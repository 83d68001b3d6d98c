// The operation table that the evaluator and the work estimate share: every
// named function and every operator the parser builds has its row, of the
// shape its arity needs, and each row's size rule bounds what its apply
// function computes.
#include "qel.h"
#include "expr_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using qel::expr::has_row;
using qel::expr::op_row;
using qel::expr::OpRow;
using qel::expr::Range;
using qel::expr::Shape;

TEST(ExprOps, EveryNamedFunctionHasItsRow) {
    int rows = 0;
    for (const function_entry* f = fns; f->op != 0; ++f, ++rows) {
        ASSERT_TRUE(has_row(f->op)) << f->name;
        const Shape s = op_row(f->op).shape;
        if (f->arity == 1) {
            EXPECT_EQ(s, Shape::Unary) << f->name;
        } else {
            EXPECT_TRUE(s == Shape::Binary || s == Shape::Modulo || s == Shape::Remainder)
                << f->name;
        }
    }
    EXPECT_EQ(rows, 25);
}

// Each operator, parsed, builds a code with a row; the table has a row for
// exactly the codes the parser builds.
void collect(const expr_node* n, std::set<int32_t>& codes) {
    codes.insert(n->op);
    if (n->op == OP_NUMBER) return;
    collect(n->left, codes);
    if (n->right != nullptr) collect(n->right, codes);
}

TEST(ExprOps, TheTableHoldsExactlyTheCodesTheParserBuilds) {
    std::string all = "-(~1 + 2 - 3 * 4 / 5 % 6 rem 7 invmod 8 ^ 9) + 3! + 3#";
    for (const function_entry* f = fns; f->op != 0; ++f)
        all += std::string(" + ") + f->name + (f->arity == 1 ? "(5)" : "(5, 3)");
    qel::expr::ExprTree tree;
    expr_node* root = nullptr;
    qel::expr::parse(all.c_str(), tree, &root);
    ASSERT_NE(root, nullptr);
    std::set<int32_t> built;
    collect(root, built);
    for (int32_t op = -1; op <= qel::expr::kOpCodes; ++op)
        EXPECT_EQ(has_row(op), built.count(op) == 1) << op;
}

TEST(ExprOpsDeathTest, ACodeWithoutARowAborts) {
    EXPECT_DEATH(op_row(15), "");
    EXPECT_DEATH(op_row(qel::expr::kOpCodes), "");
}

// The size rule of each row holds the value that its apply function gives
// (1 after a failure), for operands of exactly known size: the work
// estimate is only as good as these bounds.
TEST(ExprOps, SizeRulesBoundTheAppliedValues) {
    const char* const kOperands[] = {"0",  "1",        "2",       "3",       "5",
                                     "-7", "12",       "31",      "1000003", "-255",
                                     "64", "2^70 + 3", "-(2^65)", "6^40",    "2^32 + 1"};
    mpz_t a, b, r;
    mpz_inits(a, b, r, nullptr);
    iEvalExprMPZ(r, "random(8)"); // seeds the random state
    auto exact = [](mpz_srcptr v) {
        const double s = qel::expr::log2_abs(v);
        return Range{s, s, mpz_sgn(v) > 0};
    };
    int checked = 0;
    for (int32_t op = 0; op < qel::expr::kOpCodes; ++op) {
        if (!has_row(op)) continue;
        const OpRow& row = op_row(op);
        if (row.apply == nullptr) continue;
        const bool unary = row.shape == Shape::Unary;
        for (const char* ta : kOperands) {
            ASSERT_EQ(iEvalExprMPZ(a, ta), 0);
            for (const char* tb : kOperands) {
                if (unary && tb != kOperands[0]) break;
                ASSERT_EQ(iEvalExprMPZ(b, tb), 0);
                const Range ra = exact(a);
                const Range rb = unary ? Range{0, 0, true} : exact(b);
                const Range bound = row.size(ra, rb);
                if (bound.hi > 1e6) continue; // a value of a million bits or more
                row.apply(r, a, unary ? a : b);
                const double got = qel::expr::log2_abs(r);
                const std::string what =
                    std::string(row.symbol) + " " + ta + (unary ? "" : ", ") + (unary ? "" : tb);
                EXPECT_LE(bound.lo, got + 1e-9) << what;
                EXPECT_GE(bound.hi, got - 1e-9) << what;
                if (bound.positive) {
                    EXPECT_GT(mpz_sgn(r), 0) << what;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 2000);
    mpz_clears(a, b, r, nullptr);
}

} // namespace
