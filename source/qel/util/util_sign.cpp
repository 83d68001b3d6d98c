// Sign of a long double. Equality with zero comes first, so both signed
// zeros give 0; a NaN fails both comparisons and gives -1.
#include "qel.h"

int iSignum(long double x) {
    if (x == 0.0L) return 0;
    return x > 0.0L ? 1 : -1;
}
