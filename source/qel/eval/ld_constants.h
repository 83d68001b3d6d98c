// Long-double constants of the evaluators, written as 64-bit significand
// times a power of two so that every bit is the stored one. Above each: its
// formula and decimal value (to 25 digits; C2, C3, C4, li(2) and R(2) are the
// 100-digit texts of mpfr_constants.h, ln 2 is MPFR's). Each is that value
// rounded to nearest, except three (marked "stored +1 ulp": 1/(3 ln^3 2),
// 1/(2 ln^2 2), 2/ln^2 2) that sit one unit in the last place above it;
// these are the values the evaluators use. The test LdConstants.* in
// tests/eval/test_ld_eval.cpp recomputes every one from its formula.
#ifndef QEL_LD_CONSTANTS_H
#define QEL_LD_CONSTANTS_H

namespace qel::ldc {

// li(2) = 1.045163780117492784844589
inline constexpr long double kLi2 = 0x85c7ed3f48c03c2dp-63L;
// 1/(3 ln^3 2) = 1.000926902385635147833256, stored +1 ulp
inline constexpr long double kInv3Ln2Cubed = 0x801e5f6bb768da35p-63L;
// 1/(2 ln^2 2) = 1.040684490502803898934791, stored +1 ulp
inline constexpr long double kInv2Ln2Sq = 0x8535263e14fcd0fcp-63L;
// 1/(2 ln 2) = 0.7213475204444817036799623
inline constexpr long double kInv2Ln2 = 0xb8aa3b295c17f0bcp-64L;
// ln 2 / 24 = 0.02888113252333105455905134
inline constexpr long double kLn2Over24 = 0xec981ff517bf4ce5p-69L;
// (27/2) C4 = 4.151180863237415757165286
inline constexpr long double kHL4Factor = 0x84d6793fec580f0bp-61L;
// 2 / ln^3 2 = 6.005561414313810886999535
inline constexpr long double k2OverLn2Cubed = 0xc02d8f21931d474fp-61L;
// (9/2) C3 = 2.858248595719220432430135
inline constexpr long double kHL3Factor = 0xb6ed8b849ced326fp-62L;
// 2 / ln^2 2 = 4.162737962011215595739163, stored +1 ulp
inline constexpr long double k2OverLn2Sq = 0x8535263e14fcd0fcp-61L;
// 2 C2 = 1.320323631693739147855624
inline constexpr long double kHL2Factor = 0xa9005d612159fd08p-63L;
// 2 / ln 2 = 2.885390081777926814719849
inline constexpr long double k2OverLn2 = 0xb8aa3b295c17f0bcp-62L;
// 2^-63, exact
inline constexpr long double kStop = 0x8000000000000000p-126L;
// R(2) = 1.541009016187131883288504
inline constexpr long double kR2 = 0xc53fc88faeb3ee4ep-63L;

} // namespace qel::ldc

#endif
