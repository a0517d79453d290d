// Fakes of the base's document-style setters: they store what they accept
// and refuse as the base does, and record their calls.
#pragma once

#include <string>
#include <vector>

namespace zktest {

// Names of the setters called, in order ("direction", "level_a", ...).
extern std::vector<std::string> style_calls;
// The setter of this name fails with style_fail_code.
extern std::string style_fail;
extern int style_fail_code;

void reset_style_fakes();

}  // namespace zktest
