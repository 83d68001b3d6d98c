/*
 * XINT: signed integers of fixed size in base 2^30.
 *
 * An XINT is eight 32-bit words: word 0 holds the length (its sign is the
 * sign of the number), words 1..7 the base-2^30 digits, least significant
 * first. Plain C interface.
 */
#ifndef XINT_H
#define XINT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t XINT[8];

#ifdef __cplusplus
}
#endif

#endif /* XINT_H */
