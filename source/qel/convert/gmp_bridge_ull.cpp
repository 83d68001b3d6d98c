// Unsigned 64-bit values into and out of GMP integers, limb by limb. With
// 64-bit limbs a value takes one limb; with 32-bit limbs it takes two, least
// significant first.
#include "qel.h"
#include "qel_internal.h"

static_assert(GMP_LIMB_BITS == 64 || GMP_LIMB_BITS == 32, "unexpected GMP limb width");
static_assert(GMP_NAIL_BITS == 0, "the limbs are read and written as plain binary digits");

uint64_t __mpz_get_ull(mpz_srcptr z) {
    const int size = z->_mp_size; // negative for negative z
    const mp_limb_t* limbs = mpz_limbs_read(z);
    if (size == 0) return 0;
    if (size == 1) return static_cast<uint64_t>(limbs[0]);
#if GMP_LIMB_BITS == 32
    if (size == 2) return static_cast<uint64_t>(limbs[0]) | (static_cast<uint64_t>(limbs[1]) << 32);
#endif
    qel::fatal_exit_format("\n\n ERROR: Domain error in __mpz_get_ull:\nmpz=%Zd\n\n", z);
}

void __mpz_set_ull(mpz_ptr z, uint64_t v) {
#if GMP_LIMB_BITS == 64
    mp_limb_t* limbs = mpz_limbs_write(z, 1);
    limbs[0] = static_cast<mp_limb_t>(v);
    mpz_limbs_finish(z, v != 0 ? 1 : 0);
#else
    if (v < (UINT64_C(1) << 32)) {
        mpz_set_ui(z, static_cast<unsigned long>(v));
        return;
    }
    mp_limb_t* limbs = mpz_limbs_write(z, 2);
    limbs[0] = static_cast<mp_limb_t>(v & 0xFFFFFFFFu);
    limbs[1] = static_cast<mp_limb_t>(v >> 32);
    mpz_limbs_finish(z, 2);
#endif
}
