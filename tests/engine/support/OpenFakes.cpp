/*
 * Keeps the script and call log for what opening and closing a book reaches below the command
 * layer. Wraps elsewhere go through open_fake, which logs a name and looks up its answer. The
 * opener wrap here adds to the same log, so tests can check the order across both.
 */
#include "tests/engine/support/OpenFakes.h"

#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace zktest {

std::vector<std::string> lower_calls;
std::map<std::string, int32_t> open_results;
bool book_open_scripted = false;
bool real_first_layout = false;
int32_t book_open_result = 0;
uint32_t book_open_kind = 2;
std::function<int(ZkEngineContext*, DocumentRecord*)> book_opened;
int32_t current_value[3] = {0, 0, 0};
bool real_place = false;
bool real_item_services = false;
int32_t step_may_move = 1;
uint32_t view_flag_words[2] = {0, 0};
ViewerRecord* gate_aborts = nullptr;

// real_place is not restored here, so a test that sets it must clear it.
void reset_open_fakes() {
  lower_calls.clear();
  open_results.clear();
  book_open_scripted = false;
  real_first_layout = false;
  book_open_result = 0;
  book_open_kind = 2;
  book_opened = nullptr;
  for (int32_t& v : current_value) v = 0;
  step_may_move = 1;
  view_flag_words[0] = view_flag_words[1] = 0;
  gate_aborts = nullptr;
  real_item_services = false;
}

int32_t open_fake(const char* name) {
  lower_calls.emplace_back(name);
  // find, unlike operator[], adds no entry for an unscripted name.
  auto it = open_results.find(name);
  return it == open_results.end() ? 0 : it->second;
}

bool open_called(const std::string& name) {
  return std::find(lower_calls.begin(), lower_calls.end(), name) != lower_calls.end();
}

}  // namespace zktest

using zktest::open_fake;

extern "C" int __real__Z13eng_book_openP15ZkEngineContextP14DocumentRecordj(ZkEngineContext*, DocumentRecord*,
                                                                      uint32_t);
extern "C" int __wrap__Z13eng_book_openP15ZkEngineContextP14DocumentRecordj(ZkEngineContext* ctx, DocumentRecord* d,
                                                                  uint32_t options) {
  // A real open is not logged.
  if (!zktest::book_open_scripted) return __real__Z13eng_book_openP15ZkEngineContextP14DocumentRecordj(ctx, d, options);
  zktest::lower_calls.emplace_back("eng_book_open");
  // A scripted failure leaves the document untouched and skips book_opened.
  if (zktest::book_open_result != 0) return zktest::book_open_result;
  d->content_kind = zktest::book_open_kind;
  // Testing first matters, as calling an empty std::function throws.
  return zktest::book_opened ? zktest::book_opened(ctx, d) : 0;
}

