#include "tests/engine/support/ElementFakes.h"

#include "engine/markup/zkmarkup.h"

namespace zktest {
std::string last_handler;
}

#define ZK_FAKE_ELEMENT(n) \
  void doc_elem_##n##_start(ZkEngineContext*, void*, const char*, const char**) { zktest::last_handler = #n "+"; } \
  void doc_elem_##n##_end(ZkEngineContext*, void*, const char*) { zktest::last_handler = #n "-"; }

ZK_FAKE_ELEMENT(char_id)
