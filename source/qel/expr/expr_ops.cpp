// The one table of expression operations, indexed by operation code: how the
// walks treat each code (its shape), the function that computes it and the
// rule that bounds its size for the work estimate. The evaluator
// (expr_eval.cpp) and the estimate (expr_budget.cpp) both read it, so a new
// operation is described here once; the checks below refuse to compile a
// table in which a code that the parser may build lacks its row, or a row
// lacks its function or its size rule.
#include "expr_internal.h"

#include <array>
#include <cstdlib>

namespace qel::expr {

namespace {

using S = Shape;

constexpr std::array<OpRow, kOpCodes> make_table() {
    std::array<OpRow, kOpCodes> t{};
    const OpRow rows[] = {
        {OP_NUMBER, "literal", S::Leaf, nullptr, nullptr, Cost::Size},
        {OP_NEGATE, "-", S::Unary, apply::negate, size::negate, Cost::Size},
        {OP_COMPLEMENT, "~", S::Unary, apply::complement, size::complement, Cost::Size},
        {OP_ADD, "+", S::Binary, apply::add, size::add, Cost::Size},
        {OP_SUB, "-", S::Binary, apply::sub, size::spread, Cost::Size},
        {OP_MUL, "*", S::Binary, apply::mul, size::mul, Cost::Size},
        {OP_DIV, "/", S::Binary, apply::div, size::div, Cost::Size},
        {OP_MOD, "mod", S::Modulo, nullptr, nullptr, Cost::Size},
        {OP_REM, "rem", S::Remainder, apply::rem, size::below_right, Cost::Size},
        {OP_INVMOD, "invmod", S::Binary, apply::invmod, size::below_right, Cost::Size},
        {OP_POW, "^", S::Binary, apply::pow, size::pow, Cost::Size},
        {OP_AND, "and", S::Binary, apply::and_, size::spread, Cost::Size},
        {OP_IOR, "ior", S::Binary, apply::ior, size::spread, Cost::Size},
        {OP_XOR, "xor", S::Binary, apply::xor_, size::spread, Cost::Size},
        {OP_POPC, "popc", S::Unary, apply::popc, size::counts, Cost::Size},
        {OP_HAMDIST, "hamdist", S::Binary, apply::hamdist, size::counts, Cost::Size},
        {OP_GCD, "gcd", S::Binary, apply::gcd, size::gcd, Cost::Size},
        {OP_LCM, "lcm", S::Binary, apply::lcm, size::lcm, Cost::Size},
        {OP_SQRT, "sqrt", S::Unary, apply::sqrt, size::sqrt, Cost::Size},
        {OP_ROOT, "root", S::Binary, apply::root, size::root, Cost::Size},
        {OP_FACTORIAL, "!", S::Unary, apply::factorial, size::factorial, Cost::Size},
        {OP_LOG, "log", S::Binary, apply::log, size::counts, Cost::Size},
        {OP_LOG2, "log2", S::Unary, apply::log2, size::counts, Cost::Size},
        {OP_FERMAT, "F", S::Unary, apply::fermat, size::fermat, Cost::Size},
        {OP_MERSENNE, "M", S::Unary, apply::mersenne, size::mersenne, Cost::Size},
        {OP_FIB, "fib", S::Unary, apply::fib, size::fib, Cost::Size},
        {OP_RANDOM, "random", S::Unary, apply::random, size::random, Cost::Size},
        {OP_NEXTPRIME, "nextprime", S::Unary, apply::nextprime, size::nextprime, Cost::Search},
        {OP_PRIMORIAL, "#", S::Unary, apply::primorial, size::primorial, Cost::Size},
    };
    for (const OpRow& row : rows) t[static_cast<std::size_t>(row.op)] = row;
    return t;
}

constexpr std::array<OpRow, kOpCodes> kTable = make_table();

// Codes that no expression builds: 0 ends fns, 15 and 16 were never used.
constexpr bool unused_code(int32_t op) {
    return op == OP_END || op == 15 || op == 16;
}

constexpr bool table_is_complete() {
    for (int32_t op = 0; op < kOpCodes; ++op) {
        const OpRow& row = kTable[static_cast<std::size_t>(op)];
        if (unused_code(op)) {
            if (row.shape != S::None) return false;
            continue;
        }
        if (row.shape == S::None || row.op != op || row.symbol == nullptr) return false;
        const bool computed =
            row.shape == S::Unary || row.shape == S::Binary || row.shape == S::Remainder;
        if (computed && (row.apply == nullptr || row.size == nullptr)) return false;
    }
    return true;
}

static_assert(table_is_complete(), "every operation code needs its full row in kTable");

} // namespace

bool has_row(int32_t op) {
    return op >= 0 && op < kOpCodes && kTable[static_cast<std::size_t>(op)].shape != S::None;
}

const OpRow& op_row(int32_t op) {
    // The parser builds no other code: a broken tree is a bug.
    if (!has_row(op)) std::abort();
    return kTable[static_cast<std::size_t>(op)];
}

bool is_chain_link(const expr_node* n) {
    const Shape s = op_row(n->op).shape;
    return s == S::Binary || (s == S::Remainder && n->left->op != OP_POW);
}

} // namespace qel::expr
