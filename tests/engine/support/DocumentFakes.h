// Fakes of the markup layer's section items, search pages and run lists
// that the document record and lines are built with: plain pool blocks, so
// that the pool shows what is given back. fail_step makes the step of that
// name fail ("item-alloc", "item-init", "item-rest", "search-new",
// "search-init", "item-free", "search-free"); calls lists every step.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ContentNode;
struct FontRecord;

namespace zktest {

extern std::string fail_step;
extern std::vector<std::string> document_calls;
// Fonts given to runs, in order; each holds one reference until the test
// releases it.
extern std::vector<std::pair<ContentNode*, FontRecord*>> run_fonts;

void reset_document_fakes();

}  // namespace zktest
