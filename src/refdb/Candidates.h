#pragma once
// The candidate list is document vocabulary and lives in core/Candidates.h; this header remains
// for code that still includes it from here.
#include "core/Candidates.h"
