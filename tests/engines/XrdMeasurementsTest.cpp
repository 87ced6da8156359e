#include "engines/XrdMeasurements.h"

#include <gtest/gtest.h>
