// Evaluation of an expression tree over GMP integers. Operands are evaluated
// left before right, except for mod, whose modulus comes first. Errors do not
// stop the walk: the failing operation records its message, raises the flag
// and yields 1 (the evaluation error convention). Powers and products
// whose result would outgrow the size bound kMaxBits are refused that way
// before they are computed.
//
// mod evaluates its left operand modulo |b| through additions, subtractions,
// multiplications and powers, so (3^100000 + 5*7^99999) mod 1000003 never
// builds the big powers; a^b rem m goes straight to modular exponentiation.
#include "expr_internal.h"

#include <cstdlib>

namespace qel::expr {

namespace {

constexpr unsigned long kWord = 0xFFFFFFFFul; // W, the largest 32-bit word

const char kDivisionByZero[] = "division by zero";
const char kNoInverse[] = "inverse does not exist";
const char kPowTooLarge[] = "result of `pow' operator too large";
const char kMulTooLarge[] = "result of `*' operator too large";

bool fits_word(mpz_srcptr a) {
    return mpz_cmpabs_ui(a, kWord) <= 0;
}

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

// a^b. Special bases and exponents first, then b must fit a word. A base
// with t trailing zero bits is raised on its odd part and shifted by t*b, so
// 2^1000000 is one shift; t*b must fit a word as well. Last, the result,
// of b * log2|a| bits, must fit the size bound.
void power(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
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

// a rem m with the floor convention (sign of m), or for a power on the left
// the shortcut: base^exponent mod |m|, negated for a negative m. The
// shortcut skips the power's size checks, so exponents beyond a word work.
void remainder(mpz_ptr r, const expr_node* n) {
    const expr_node* left = n->left;
    if (left->op != OP_POW) {
        Mpz b;
        mpz_eval_expr(r, left);
        mpz_eval_expr(b, n->right);
        if (mpz_sgn(b.v) == 0) return eval_error(r, kDivisionByZero);
        mpz_fdiv_r(r, r, b);
        return;
    }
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

void binary(int32_t op, mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    switch (op) {
    case OP_ADD:
        mpz_add(r, a, b);
        break;
    case OP_SUB:
        mpz_sub(r, a, b);
        break;
    case OP_MUL:
        if (!fits(log2_abs(a) + log2_abs(b))) return eval_error(r, kMulTooLarge);
        mpz_mul(r, a, b);
        break;
    case OP_DIV:
        if (mpz_sgn(b) == 0) return eval_error(r, kDivisionByZero);
        mpz_fdiv_q(r, a, b);
        break;
    case OP_INVMOD:
        if (mpz_sgn(b) == 0) return eval_error(r, kDivisionByZero);
        if (mpz_invert(r, a, b) == 0) return eval_error(r, kNoInverse);
        break;
    case OP_POW:
        power(r, a, b);
        break;
    default:
        apply_function(op, r, a, b);
        break;
    }
}

} // namespace

void eval_error(mpz_ptr r, const char* message) {
    error = message;
    iGlobalError = 1;
    mpz_set_ui(r, 1);
}

void mpz_eval_expr(mpz_ptr r, const expr_node* n) {
    switch (n->op) {
    case OP_NUMBER:
        mpz_set(r, n->value);
        return;
    case OP_NEGATE:
        mpz_eval_expr(r, n->left);
        mpz_neg(r, r);
        return;
    case OP_COMPLEMENT:
        mpz_eval_expr(r, n->left);
        mpz_com(r, r);
        return;
    case OP_MOD:
        modulo(r, n);
        return;
    case OP_REM:
        remainder(r, n);
        return;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_INVMOD:
    case OP_POW:
    case OP_AND:
    case OP_IOR:
    case OP_XOR:
    case OP_HAMDIST:
    case OP_GCD:
    case OP_LCM:
    case OP_ROOT:
    case OP_LOG: {
        Mpz a, b;
        mpz_eval_expr(a, n->left);
        mpz_eval_expr(b, n->right);
        binary(n->op, r, a, b);
        return;
    }
    case OP_POPC:
    case OP_SQRT:
    case OP_FACTORIAL:
    case OP_LOG2:
    case OP_FERMAT:
    case OP_MERSENNE:
    case OP_FIB:
    case OP_RANDOM:
    case OP_NEXTPRIME:
    case OP_PRIMORIAL: {
        Mpz a;
        mpz_eval_expr(a, n->left);
        apply_function(n->op, r, a, a);
        return;
    }
    default:
        // The parser builds no other code: a broken tree is a bug.
        std::abort();
    }
}

// Modular walk, m > 0; every result lies in 0 .. m-1, so a sum or a
// difference of two results needs at most one correction by m.
void mpz_eval_mod_expr(mpz_ptr r, const expr_node* n, mpz_srcptr m) {
    if (mpz_sgn(m) <= 0) return eval_error(r, kDivisionByZero);
    switch (n->op) {
    case OP_ADD:
    case OP_SUB: {
        Mpz b;
        mpz_eval_mod_expr(r, n->left, m);
        mpz_eval_mod_expr(b, n->right, m);
        if (n->op == OP_ADD) {
            mpz_add(r, r, b);
        } else {
            mpz_sub(r, r, b);
        }
        if (mpz_sgn(r) < 0) {
            mpz_add(r, r, m);
        } else if (mpz_cmp(r, m) >= 0) {
            mpz_sub(r, r, m);
        }
        return;
    }
    case OP_MUL: {
        Mpz b;
        mpz_eval_mod_expr(r, n->left, m);
        mpz_eval_mod_expr(b, n->right, m);
        mpz_mul(r, r, b);
        mpz_mod(r, r, m);
        return;
    }
    case OP_POW: {
        // The exponent is needed at full size; only the base is reduced.
        Mpz base, e;
        mpz_eval_mod_expr(base, n->left, m);
        mpz_eval_expr(e, n->right);
        power_mod(r, base, e, m);
        return;
    }
    default: {
        Mpz full;
        mpz_eval_expr(full, n);
        mpz_mod(r, full, m);
        return;
    }
    }
}

} // namespace qel::expr
