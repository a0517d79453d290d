// Fakes of the search pages the document record is built with: plain pool
// blocks, so that the pool shows what is given back. fail_step makes the
// step of that name fail ("search-new", "search-init", "search-free");
// calls lists every step.
#pragma once

#include <string>
#include <vector>

namespace zktest {

extern std::string fail_step;
extern std::vector<std::string> document_calls;

void reset_document_fakes();

}  // namespace zktest
