// Internal interface of the integer expression evaluator: the tree node, the
// operation codes, the parser's entry and the two evaluation walks. Only the
// evaluator's own files include this header.
#ifndef QEL_EXPR_INTERNAL_H
#define QEL_EXPR_INTERNAL_H

#include "qel.h"
#include "qel_internal.h"

#include <cstdint>
#include <deque>
#include <string>

// Operation codes; the numbers are fixed because the function table fns
// carries them (0, 15 and 16 are never built).
enum : int32_t {
    OP_END = 0, // end row of fns
    OP_NUMBER = 1,
    OP_NEGATE = 2,
    OP_COMPLEMENT = 3,
    OP_ADD = 4,
    OP_SUB = 5,
    OP_MUL = 6,
    OP_DIV = 7,
    OP_MOD = 8,
    OP_REM = 9,
    OP_INVMOD = 10,
    OP_POW = 11,
    OP_AND = 12,
    OP_IOR = 13,
    OP_XOR = 14,
    OP_POPC = 17,
    OP_HAMDIST = 18,
    OP_GCD = 19,
    OP_LCM = 20,
    OP_SQRT = 21,
    OP_ROOT = 22,
    OP_FACTORIAL = 23,
    OP_LOG = 24,
    OP_LOG2 = 25,
    OP_FERMAT = 26,
    OP_MERSENNE = 27,
    OP_FIB = 28,
    OP_RANDOM = 29,
    OP_NEXTPRIME = 30,
    OP_PRIMORIAL = 31,
};

// A tree node: a literal (OP_NUMBER) holds its value, every other code its
// operands (right is null for one-operand codes). height counts operator
// levels below and including this node (a literal has 0); the parser uses
// it to bound the evaluation's recursion.
struct expr_node {
    int32_t op;
    int32_t height;
    union {
        mpz_t value;
        struct {
            expr_node* left;
            expr_node* right;
        };
    };
};

namespace qel::expr {

// Deepest nesting the parser accepts, both in the text (parentheses, calls,
// powers) and in the tree (operator levels on one path). Evaluation recurses
// once per tree level, so this also bounds its stack use.
constexpr int kMaxDepth = 10000;

// Owner of every node of one parse. Nodes are never shared between trees and
// all die together, after evaluation or after a syntax error, whatever state
// the parse left them in.
class ExprTree {
  public:
    ExprTree() = default;
    ExprTree(const ExprTree&) = delete;
    ExprTree& operator=(const ExprTree&) = delete;
    ~ExprTree();
    expr_node* leaf(); // value 0
    expr_node* node(int32_t op, expr_node* left, expr_node* right);

  private:
    std::deque<expr_node> nodes_;
};

// Parses text with the rule expr. Returns the position after what was
// consumed; a syntax error returns a position inside a private marker, so
// the parse succeeded exactly when the result is the text's end. *root is
// null after a syntax error.
const char* parse(const char* text, ExprTree& tree, expr_node** root);

// The text as iEvalExprMPZ parses it: non-graphic bytes removed from both
// ends, each "**" rewritten to " ^".
std::string prepare_text(const char* text);

// Evaluation walks; errors follow the evaluation error convention.
void mpz_eval_expr(mpz_ptr r, const expr_node* n);
void mpz_eval_mod_expr(mpz_ptr r, const expr_node* n, mpz_srcptr m);

// The evaluation error convention: message, flag, value 1.
void eval_error(mpz_ptr r, const char* message);

// Operations of the named functions and of the postfix operators, on
// operand values already evaluated (b is unused for one-operand codes).
void apply_function(int32_t op, mpz_ptr r, mpz_srcptr a, mpz_srcptr b);

// The most bits a value built by the evaluator may have: 2^32, 512 MiB.
// Expression text comes from outside, and GMP ends the process when a value
// outgrows its size field or the memory ("gmp: overflow in mpz type",
// "GNU MP: Cannot allocate memory"); 12!! or 9371#^435465030 would. So
// powers, products, least common multiples, factorials and primorials
// whose result would have more bits are refused with their size message.
// Fibonacci, Mersenne and Fermat numbers and random draws stay below this
// by their own index limits; the other operations grow a value by at most
// one bit (a sum of k terms by log2 k bits), so no value can get far
// beyond the bound, which lies 32 times below GMP's size limit of 2^31
// limbs of 64 bits.
constexpr double kMaxBits = 4294967296.0;

// Size estimates as log2 of the magnitude (see expr_size.cpp): a value
// fits when the estimate is below kMaxBits.
double log2_abs(mpz_srcptr a); // -infinity for 0
bool fits(double log2_magnitude);
double log2_factorial(unsigned long n); // upper bound
double log2_primorial(unsigned long n); // upper bound

// Whether evaluating the tree stays within a work budget: no value on the
// way may need more than max_bits bits, no modular power may take an
// exponent of more than about max_bits / 64 bits per bit of its modulus,
// and nextprime gets at most 2000-bit operands. The bounds hold whatever
// random draws (see expr_budget.cpp), so a tree inside the budget is surely
// cheap while one outside may well be cheap too. An operation that the size
// guard surely refuses costs nothing: 12!! and 9371#^435465030 are inside
// any budget, while values that the guard allows but that are merely large
// (11!!, 2^4294967295, fib(10^9)) are outside. The randomized tests and the
// fuzz target use it to leave out valid expressions that would be slow.
bool within_budget(const expr_node* n, double max_bits);

} // namespace qel::expr

#endif
