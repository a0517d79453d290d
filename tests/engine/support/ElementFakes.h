// Fakes of the markup model's element handlers: each records its element
// name and "+" (start) or "-" (end) in last_handler.
#pragma once

#include <string>

namespace zktest {
extern std::string last_handler;
}
