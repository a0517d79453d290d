// The search page a new document is built with, scripted through link
// wraps (real unless scripted): fail_step makes the step of that name fail
// ("search-new", "search-init", "search-free"); calls lists every step.
#pragma once

#include <string>
#include <vector>

namespace zktest {

extern std::string fail_step;
extern std::vector<std::string> document_calls;
// Set: entering a search page at a place only records "search-enter-at"
// and answers 0 (the page is not drawn).
extern bool search_enter_at_scripted;

void reset_document_fakes();

}  // namespace zktest
