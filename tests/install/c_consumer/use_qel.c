/* A C program against the installed qel: the header alone must be enough. */
#include <qel.h>

#include <stdio.h>

int use_xint(void);

int main(void) {
    mpz_t z;
    mpz_init(z);
    __mpz_set_ull(z, UINT64_C(18446744073709551615));
    int ok = __LOG2L(8.0L) == 3.0L && ldLi(2.0L) > 1.045L && ldLi(2.0L) < 1.046L &&
             __mpz_get_ull(z) == UINT64_C(18446744073709551615) && use_xint();
    /* The evaluator's per-thread globals, seen from C (error by its link
     * name qel_expr_error). */
    ok = ok && iEvalExprMPZ(z, "sqrt(-4)") == 0 && iGlobalError == 1 && error != NULL &&
         iEvalExprMPZ(z, "2^10") == 0 && iGlobalError == 0 && mpz_cmp_ui(z, 1024) == 0;
    mpz_clear(z);
    printf("%s\n", ok ? "c consumer ok" : "c consumer FAILED");
    return ok ? 0 : 1;
}
