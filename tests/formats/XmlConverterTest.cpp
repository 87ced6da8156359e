#include "formats/XmlConverter.h"

#include <gtest/gtest.h>
