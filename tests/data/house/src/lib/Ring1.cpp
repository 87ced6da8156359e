#include "lib/Ring1.h"
#include "lib/Ring2.h"
