#include "tests/engine/support/ElementFakes.h"

#include "engine/markup/zkmarkup.h"

namespace zktest {
std::string last_handler;
}

#define ZK_FAKE_ELEMENT(n) \
  void doc_elem_##n##_start(ZkEngineContext*, void*, const char*, const char**) { zktest::last_handler = #n "+"; } \
  void doc_elem_##n##_end(ZkEngineContext*, void*, const char*) { zktest::last_handler = #n "-"; }

ZK_FAKE_ELEMENT(char_id)
ZK_FAKE_ELEMENT(search_page_title)
ZK_FAKE_ELEMENT(key_input_region)
ZK_FAKE_ELEMENT(key_input_region_prompt)
ZK_FAKE_ELEMENT(enable_key_type)
ZK_FAKE_ELEMENT(search_link_item)
ZK_FAKE_ELEMENT(search_link_title)
