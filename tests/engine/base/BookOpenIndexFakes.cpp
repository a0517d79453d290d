// The book open's index step, recorded: the item index itself is the
// markup layer's and has its own tests there.
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/ComposeFakes.h"

int doc_item_build_index(ZkEngineContext*, SectionItem*) {
  zktest::open_calls.push_back("index");
  return zktest::index_result;
}
int doc_item_build_index_counted(ZkEngineContext*, SectionItem*) {
  zktest::open_calls.push_back("index-counted");
  return zktest::index_result;
}
