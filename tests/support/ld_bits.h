// Test helpers: the fields of an 80-bit long double.
#ifndef VOXA_TESTS_LD_BITS_H
#define VOXA_TESTS_LD_BITS_H

#include <cstdint>
#include <cstring>
#include <random>

struct LdBits {
    uint64_t significand;
    uint16_t sign_exponent;
    bool operator==(const LdBits&) const = default;
};

inline LdBits ld_bits(long double x) {
    LdBits b;
    std::memcpy(&b.significand, &x, 8);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
    return b;
}

inline long double ld_from_bits(uint64_t significand, uint16_t sign_exponent) {
    long double x = 0;
    std::memcpy(&x, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &sign_exponent, 2);
    return x;
}

// Bit for bit the same long double (the 80 bits that carry the value).
inline bool same_bits(long double a, long double b) {
    return ld_bits(a) == ld_bits(b);
}

// A random finite long double: random significand with its integer bit set
// (or clear for the subnormals at exponent field 0), random exponent field,
// random sign.
inline long double random_ld(std::mt19937_64& g) {
    uint64_t significand = g();
    const uint16_t exponent = static_cast<uint16_t>(g() % 0x7FFF);
    if (exponent != 0)
        significand |= UINT64_C(1) << 63;
    else
        significand &= ~(UINT64_C(1) << 63);
    const uint16_t sign = (g() & 1) ? 0x8000 : 0;
    return ld_from_bits(significand, static_cast<uint16_t>(sign | exponent));
}

// Distance in units of the last place between two finite long doubles of
// the same sign and binade neighbourhood, via their exact difference.
inline long double ulps_apart(long double a, long double b) {
    if (a == b) return 0;
    long double big = a > b ? a : b;
    if (big < 0) big = -big;
    int e = 0;
    __builtin_frexpl(big, &e);
    const long double ulp = __builtin_ldexpl(1.0L, e - 64);
    const long double d = a - b;
    return (d < 0 ? -d : d) / ulp;
}

#endif
