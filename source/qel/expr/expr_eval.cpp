// Evaluation of an expression tree over GMP integers. Each node is computed
// as its row in the operation table (expr_ops.cpp) says. Operands are
// evaluated left before right, except for mod, whose modulus comes first.
// Errors do not stop the walk: the failing operation records its message,
// raises the flag and yields 1 (the evaluation error convention). Powers
// and products whose result would outgrow the size bound kMaxBits are
// refused that way before they are computed.
//
// A chain of links (1+1+...+1, gcd(a, b, c, ...)) is walked in a loop down
// its left operands and back up, in the same order as the recursion would
// take it, so only real nesting costs stack.
//
// mod evaluates its left operand modulo |b| through additions, subtractions,
// multiplications and powers, so (3^100000 + 5*7^99999) mod 1000003 never
// builds the big powers; a^b rem m goes straight to modular exponentiation.
#include "expr_internal.h"

#include <cstdlib>
#include <vector>

namespace qel::expr {

namespace {

const char kDivisionByZero[] = "division by zero";
const char kNoInverse[] = "inverse does not exist";
const char kPowTooLarge[] = "result of `pow' operator too large";
const char kMulTooLarge[] = "result of `*' operator too large";
// base^e mod m for m > 0 and any sign of e. A negative exponent needs the
// inverse of base; GMP would end the process when there is none, so it is
// looked for first. Modulo 1 everything is 0, the inverse of 0 included.
// Returns false after reporting the missing inverse.
bool power_mod(mpz_ptr r, mpz_srcptr base, mpz_srcptr e, mpz_srcptr m) {
    if (mpz_sgn(e) >= 0) {
        mpz_powm(r, base, e, m);
        return true;
    }
    if (mpz_cmp_ui(m, 1) == 0) {
        mpz_set_ui(r, 0);
        return true;
    }
    Mpz inverse, magnitude;
    if (mpz_invert(inverse, base, m) == 0) {
        eval_error(r, kNoInverse);
        return false;
    }
    mpz_neg(magnitude, e);
    mpz_powm(r, inverse, magnitude, m);
    return true;
}

// The nodes of the left spine of chain links below top, top first; the
// chain's first operand is the left operand of the last one.
std::vector<const expr_node*> left_spine(const expr_node* top, bool (*link)(const expr_node*)) {
    std::vector<const expr_node*> spine;
    for (const expr_node* n = top; link(n); n = n->left) spine.push_back(n);
    return spine;
}

// A chain: its first operand, then for each link from the bottom up its
// right operand and the link's operation on the value so far.
void chain(mpz_ptr r, const expr_node* top) {
    Mpz acc, b;
    if (!is_chain_link(top->left)) {
        mpz_eval_expr(acc, top->left);
        mpz_eval_expr(b, top->right);
        op_row(top->op).apply(r, acc, b);
        return;
    }
    const std::vector<const expr_node*> spine = left_spine(top, is_chain_link);
    mpz_eval_expr(acc, spine.back()->left);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        mpz_eval_expr(b, (*it)->right);
        op_row((*it)->op).apply(r, acc, b);
        mpz_swap(acc, r);
    }
    mpz_swap(r, acc);
}

// The shortcut of rem for a power on the left: base^exponent mod |m|,
// negated for a negative m. It skips the power's size checks, so exponents
// beyond a word work.
void power_remainder(mpz_ptr r, const expr_node* n) {
    const expr_node* left = n->left;
    Mpz base, e, m;
    mpz_eval_expr(base, left->left);
    mpz_eval_expr(e, left->right);
    mpz_eval_expr(m, n->right);
    if (mpz_sgn(m.v) == 0) return eval_error(r, kDivisionByZero);
    const bool negative = mpz_sgn(m.v) < 0;
    mpz_abs(m, m);
    if (power_mod(r, base, e, m) && negative) mpz_neg(r, r);
}

// mod: the modulus |b| first, then the left operand modulo it. A zero
// modulus is reported without evaluating the left operand.
void modulo(mpz_ptr r, const expr_node* n) {
    Mpz m;
    mpz_eval_expr(m, n->right);
    if (mpz_sgn(m.v) == 0) return eval_error(r, kDivisionByZero);
    mpz_abs(m, m);
    mpz_eval_mod_expr(r, n->left, m);
}

} // namespace

void eval_error(mpz_ptr r, const char* message) {
    error = message;
    iGlobalError = 1;
    mpz_set_ui(r, 1);
}

void mpz_eval_expr(mpz_ptr r, const expr_node* n) {
    const OpRow& row = op_row(n->op);
    switch (row.shape) {
    case Shape::Leaf:
        mpz_set(r, n->value);
        return;
    case Shape::Unary: {
        Mpz a;
        mpz_eval_expr(a, n->left);
        row.apply(r, a, a);
        return;
    }
    case Shape::Modulo:
        modulo(r, n);
        return;
    case Shape::Remainder:
        if (n->left->op == OP_POW) return power_remainder(r, n);
        return chain(r, n);
    case Shape::Binary:
        return chain(r, n);
    case Shape::None:
        break;
    }
    std::abort(); // op_row has aborted already
}

namespace {

// Links of the modular walk: the operations it takes modulo m.
bool is_mod_link(const expr_node* n) {
    return n->op == OP_ADD || n->op == OP_SUB || n->op == OP_MUL;
}

// r = r op b modulo m for r and b in 0 .. m-1: a sum or a difference needs
// at most one correction by m.
void mod_step(int32_t op, mpz_ptr r, mpz_srcptr b, mpz_srcptr m) {
    if (op == OP_MUL) {
        mpz_mul(r, r, b);
        mpz_mod(r, r, m);
        return;
    }
    if (op == OP_ADD) {
        mpz_add(r, r, b);
    } else {
        mpz_sub(r, r, b);
    }
    if (mpz_sgn(r) < 0) {
        mpz_add(r, r, m);
    } else if (mpz_cmp(r, m) >= 0) {
        mpz_sub(r, r, m);
    }
}

// A chain of additions, subtractions and multiplications modulo m, walked
// in a loop as chain() walks one at full size.
void mod_chain(mpz_ptr r, const expr_node* top, mpz_srcptr m) {
    Mpz b;
    if (!is_mod_link(top->left)) {
        mpz_eval_mod_expr(r, top->left, m);
        mpz_eval_mod_expr(b, top->right, m);
        mod_step(top->op, r, b, m);
        return;
    }
    const std::vector<const expr_node*> spine = left_spine(top, is_mod_link);
    mpz_eval_mod_expr(r, spine.back()->left, m);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        mpz_eval_mod_expr(b, (*it)->right, m);
        mod_step((*it)->op, r, b, m);
    }
}

} // namespace

// Modular walk, m > 0; every result lies in 0 .. m-1.
void mpz_eval_mod_expr(mpz_ptr r, const expr_node* n, mpz_srcptr m) {
    if (mpz_sgn(m) <= 0) return eval_error(r, kDivisionByZero);
    if (is_mod_link(n)) return mod_chain(r, n, m);
    if (n->op == OP_POW) {
        // The exponent is needed at full size; only the base is reduced.
        Mpz base, e;
        mpz_eval_mod_expr(base, n->left, m);
        mpz_eval_expr(e, n->right);
        power_mod(r, base, e, m);
        return;
    }
    Mpz full;
    mpz_eval_expr(full, n);
    mpz_mod(r, full, m);
}

// The operations of the arithmetic operators, on operand values already
// evaluated (b is unused by the one-operand codes).
namespace apply {

void negate(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    mpz_neg(r, a);
}

void complement(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    mpz_com(r, a);
}

void add(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_add(r, a, b);
}

void sub(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_sub(r, a, b);
}

void mul(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (!fits(log2_abs(a) + log2_abs(b))) return eval_error(r, kMulTooLarge);
    mpz_mul(r, a, b);
}

void div(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(b) == 0) return eval_error(r, kDivisionByZero);
    mpz_fdiv_q(r, a, b);
}

// a rem b with the floor convention: the sign of b.
void rem(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(b) == 0) return eval_error(r, kDivisionByZero);
    mpz_fdiv_r(r, a, b);
}

void invmod(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(b) == 0) return eval_error(r, kDivisionByZero);
    if (mpz_invert(r, a, b) == 0) return eval_error(r, kNoInverse);
}

// a^b. Special bases and exponents first, then b must fit a word. A base
// with t trailing zero bits is raised on its odd part and shifted by t*b, so
// 2^1000000 is one shift; t*b must fit a word as well. Last, the result,
// of b * log2|a| bits, must fit the size bound.
void pow(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(b) == 0 || mpz_cmp_ui(a, 1) == 0) {
        mpz_set_ui(r, 1);
    } else if (mpz_sgn(a) == 0) {
        mpz_set_ui(r, 0);
    } else if (mpz_cmp_si(a, -1) == 0) {
        mpz_set_si(r, mpz_odd_p(b) ? -1 : 1);
    } else if (mpz_sgn(b) < 0) {
        mpz_set_ui(r, 0);
    } else if (!fits_word(b)) {
        eval_error(r, kPowTooLarge);
    } else {
        const unsigned long e = mpz_get_ui(b);
        const mp_bitcnt_t t = mpz_scan1(a, 0);
        // t * e > W, written so that it cannot wrap (e >= 1 here)
        if (t > kWord / e || !fits(static_cast<double>(e) * log2_abs(a))) {
            eval_error(r, kPowTooLarge);
        } else if (t == 0) {
            mpz_pow_ui(r, a, e);
        } else {
            Mpz odd;
            mpz_tdiv_q_2exp(odd, a, t);
            mpz_pow_ui(r, odd, e);
            mpz_mul_2exp(r, r, t * e);
        }
    }
}

} // namespace apply

} // namespace qel::expr
