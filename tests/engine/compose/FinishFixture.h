// The text fixture as the line-finishing tests use it.
#pragma once

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"

namespace zktest {

// The text fixture's document settings are the ones finishing reads; the
// name stays for the tests that finish lines on purpose.
class FinishFixture : public TextFixture {};

}  // namespace zktest
