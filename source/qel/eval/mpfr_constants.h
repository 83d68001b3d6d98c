// The constants of the high-precision evaluator that do not depend on x, in
// the order of its cache: li(2), ln 2, ln 2 / 24, ln^2 2, 1 / ln 2,
// 1 / ln^2 2, 1 / ln^3 2, C2, C3, C4 (and R(2), which is not cached).
#ifndef QEL_MPFR_CONSTANTS_H
#define QEL_MPFR_CONSTANTS_H

#include <gmp.h>
#include <mpfr.h>

namespace qel {

inline const char* const kLi2Text = "1.0451637801174927848445888891946131365226155781512015758329"
                                    "091440750132052103595301727174056263833563";
inline const char* const kR2Text = "1.541009016187131883288503786627546543530899218270928469429"
                                   "8743638692436905783372048127122002248898594";
inline const char* const kC2Text = "0.660161815846869573927812110014555778432623360284733413319"
                                   "4484233354056423044952771437600314138398679";
inline const char* const kC3Text = "0.635166354604271207206696591272522417342065687332372450899"
                                   "7344604867846131161391882080291386764046176";
inline const char* const kC4Text = "0.307494878758327093123354486071076853022178519950663928298"
                                   "3083962608887672966929948138402646817149384";

constexpr int kConstantCount = 10;

// The cache at the precision of each of its ten variables: the texts read in
// base 10, ln 2 from MPFR, the rest derived from it in the order of the list.
inline void compute_constants(mpfr_ptr const c[kConstantCount]) {
    mpfr_set_str(c[0], kLi2Text, 10, MPFR_RNDN);
    mpfr_const_log2(c[1], MPFR_RNDN);
    mpfr_div_ui(c[2], c[1], 24, MPFR_RNDN);
    mpfr_sqr(c[3], c[1], MPFR_RNDN);
    mpfr_ui_div(c[4], 1, c[1], MPFR_RNDN);
    mpfr_sqr(c[5], c[4], MPFR_RNDN);
    mpfr_mul(c[6], c[5], c[4], MPFR_RNDN);
    mpfr_set_str(c[7], kC2Text, 10, MPFR_RNDN);
    mpfr_set_str(c[8], kC3Text, 10, MPFR_RNDN);
    mpfr_set_str(c[9], kC4Text, 10, MPFR_RNDN);
}

// The same ten values computed at kConstantTableBits by the build-time
// generator (tools/gen_tables.cpp), so that a first call need not compute
// ln 2 nor read the texts: significand limbs (least significant first) and
// exponents; all ten are positive.
constexpr mpfr_prec_t kConstantTableBits = 1024;
constexpr int kConstantTableLimbs = kConstantTableBits / GMP_NUMB_BITS;
extern const mp_limb_t kConstantTable[kConstantCount][kConstantTableLimbs];
extern const mpfr_exp_t kConstantExponents[kConstantCount];

} // namespace qel

#endif
