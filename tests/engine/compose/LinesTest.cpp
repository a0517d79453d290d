#include <gtest/gtest.h>

#include "engine/compose/zkcompose.h"
