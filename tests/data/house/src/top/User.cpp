// Uses the ring without being part of it, and includes itself by its own name.
#include "top/User.h"
#include "lib/Ring1.h"
