// The fake of the base's companion colour rule, which records its calls.
#pragma once

#include <string>
#include <vector>

namespace zktest {

// "derive" for every companion colour asked for.
extern std::vector<std::string> style_calls;

void reset_style_fakes();

}  // namespace zktest
