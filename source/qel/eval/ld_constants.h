// Long-double constants of the evaluators, written as 64-bit significand
// times a power of two so that every bit is the stored one. Three of them
// (1/(3 ln^3 2), 1/(2 ln^2 2), 2/ln^2 2) sit one unit in the last place above
// the correctly rounded value; these are the values the evaluators use.
#ifndef QEL_LD_CONSTANTS_H
#define QEL_LD_CONSTANTS_H

namespace qel::ldc {

inline constexpr long double kLi2 = 0x85c7ed3f48c03c2dp-63L;          // li(2) 1.0451637801174927849
inline constexpr long double kInv3Ln2Cubed = 0x801e5f6bb768da35p-63L; // 1/(3 ln^3 2)
inline constexpr long double kInv2Ln2Sq = 0x8535263e14fcd0fcp-63L;    // 1/(2 ln^2 2)
inline constexpr long double kInv2Ln2 = 0xb8aa3b295c17f0bcp-64L;      // 1/(2 ln 2)
inline constexpr long double kLn2Over24 = 0xec981ff517bf4ce5p-69L;    // ln 2 / 24
inline constexpr long double kHL4Factor = 0x84d6793fec580f0bp-61L;    // (27/2) C4
inline constexpr long double k2OverLn2Cubed = 0xc02d8f21931d474fp-61L; // 2 / ln^3 2
inline constexpr long double kHL3Factor = 0xb6ed8b849ced326fp-62L;     // (9/2) C3
inline constexpr long double k2OverLn2Sq = 0x8535263e14fcd0fcp-61L;    // 2 / ln^2 2
inline constexpr long double kHL2Factor = 0xa9005d612159fd08p-63L;     // 2 C2
inline constexpr long double k2OverLn2 = 0xb8aa3b295c17f0bcp-62L;      // 2 / ln 2
inline constexpr long double kStop = 0x8000000000000000p-126L;         // 2^-63
inline constexpr long double kR2 = 0xc53fc88faeb3ee4ep-63L;            // R(2) 1.5410090161871318833

} // namespace qel::ldc

#endif
