// XINT representation, constants and start-up.
#include "xint.h"
