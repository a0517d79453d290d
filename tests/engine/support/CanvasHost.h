// A stand-in for the host's canvas script interpreter: it keeps every script
// handed to it, with the target its holder points at, and answers
// canvas_result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

extern std::vector<std::string> canvas_scripts;
extern std::vector<void*> canvas_targets;
extern int32_t canvas_result;

void reset_canvas_host();

}  // namespace zktest
