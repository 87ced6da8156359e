#include "lib/Ring2.h"
#include "lib/Ring1.h"
#include <vector>
#include "lib/Missing.h"
