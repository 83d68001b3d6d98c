/* The xint header on its own, compiled as C. */
#include <xint.h>

int use_xint(void) {
    XINT a;
    a[0] = 0;
    return sizeof a == 8 * sizeof(int32_t);
}
