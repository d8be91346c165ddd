// Compiled for a 32-bit target: the interface record's static assertions pin its layout.
#include "boundary/Dllinterface_U.h"

static_assert(sizeof(void*) == 4, "this check is compiled with -m32");
