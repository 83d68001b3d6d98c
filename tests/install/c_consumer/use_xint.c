/* The xint header on its own, compiled as C. */
#include <xint.h>

#include <string.h>

int use_xint(void) {
    XINT a, b, c;
    char text[80];
    zstart();
    z_string_to_z("123456789012345678901234567890", a);
    zset(-7, b);
    zmul(a, b, c);
    z_to_string(c, text);
    return strcmp(text, "-864197523086419752308641975230") == 0;
}
