// Upper bounds of the bit lengths that evaluating a tree produces, for
// within_budget. Each bound follows from the operands' bounds: a sum has at
// most one bit more than its larger operand, a product the sum of the
// operands' bits, a^b at most bits(a) * min(2^bits(b), W) bits (beyond W the
// power fails and yields 1), n! at most n * log2(n) < 2^k * k bits for an
// operand of k bits, the primorial of n at most 1.45 n bits (the first
// Chebyshev function stays below 1.01624 n), fib(n) at most 0.7 n bits.
// The modular walk of mod keeps its values below the modulus.
#include "expr_internal.h"

#include <algorithm>
#include <cmath>

namespace qel::expr {

namespace {

constexpr double kWordBits = 4294967295.0;
constexpr double kMaxNextprimeBits = 2000;

class Budget {
  public:
    explicit Budget(double max_bits) : max_bits_(max_bits) {}
    bool ok() const { return ok_; }

    double full(const expr_node* n) {
        if (!ok_) return 0;
        return check(full_bits(n));
    }

  private:
    double max_bits_;
    bool ok_ = true;

    double check(double bits) {
        if (!(bits <= max_bits_)) ok_ = false;
        return bits;
    }

    // 2^k for exponent bounds, capped where the operations cap them.
    static double pow2(double k, double cap) {
        return k >= 64 ? cap : std::min(std::ldexp(1.0, static_cast<int>(k)), cap);
    }

    void modular_power(double exponent_bits, double modulus_bits) {
        if (exponent_bits * std::max(modulus_bits, 64.0) > max_bits_ * 64) ok_ = false;
    }

    // Values of the modular walk lie below the modulus of mbits bits.
    double mod_bits(const expr_node* n, double mbits) {
        if (!ok_) return 0;
        switch (n->op) {
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
            mod_bits(n->left, mbits);
            mod_bits(n->right, mbits);
            return mbits;
        case OP_POW:
            mod_bits(n->left, mbits);
            modular_power(full(n->right), mbits);
            return mbits;
        default:
            full(n);
            return mbits;
        }
    }

    double full_bits(const expr_node* n) {
        if (n->op == OP_NUMBER) return static_cast<double>(mpz_sizeinbase(n->value, 2));
        if (n->op == OP_MOD) {
            const double m = full(n->right);
            return mod_bits(n->left, m);
        }
        if (n->op == OP_REM && n->left->op == OP_POW) {
            full(n->left->left);
            const double e = full(n->left->right);
            const double m = full(n->right);
            modular_power(e, m);
            return m;
        }
        const double a = full(n->left);
        const double b = n->right != nullptr ? full(n->right) : 0;
        switch (n->op) {
        case OP_NEGATE:
            return a;
        case OP_COMPLEMENT:
        case OP_DIV:
        case OP_SQRT:
        case OP_ROOT:
            return a + 1;
        case OP_ADD:
        case OP_SUB:
        case OP_AND:
        case OP_IOR:
        case OP_XOR:
        case OP_GCD:
            return std::max(a, b) + 1;
        case OP_MUL:
        case OP_LCM:
            return a + b;
        case OP_REM:
        case OP_INVMOD:
            return b;
        case OP_POW:
            return a <= 1 ? 1 : a * pow2(b, kWordBits);
        case OP_POPC:
        case OP_HAMDIST:
        case OP_LOG:
        case OP_LOG2:
            return 64;
        case OP_FACTORIAL:
            return pow2(a, 1e300) * a;
        case OP_PRIMORIAL:
            return 1.45 * pow2(a, 1e300) + 64;
        case OP_FERMAT:
            return a <= 5 ? pow2(pow2(a, 64), 1e300) + 1 : std::ldexp(1.0, 31) + 1;
        case OP_MERSENNE:
            return pow2(std::min(a, 32.0), 1e300);
        case OP_FIB:
            return 0.7 * pow2(a, 1e9) + 1;
        case OP_RANDOM:
            return pow2(a, 1e9);
        case OP_NEXTPRIME:
            if (a > kMaxNextprimeBits) ok_ = false;
            return a + 1;
        default:
            return a;
        }
    }
};

} // namespace

bool within_budget(const expr_node* n, double max_bits) {
    Budget budget(max_bits);
    budget.full(n);
    return budget.ok();
}

} // namespace qel::expr
