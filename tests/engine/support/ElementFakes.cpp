#include "tests/engine/support/ElementFakes.h"

#include "engine/markup/zkmarkup.h"

namespace zktest {
std::string last_handler;
}

#define ZK_FAKE_ELEMENT(n) \
  void doc_elem_##n##_start(ZkEngineContext*, void*, const char*, const char**) { zktest::last_handler = #n "+"; } \
  void doc_elem_##n##_end(ZkEngineContext*, void*, const char*) { zktest::last_handler = #n "-"; }

ZK_FAKE_ELEMENT(ruby)
ZK_FAKE_ELEMENT(rbase)
ZK_FAKE_ELEMENT(rtop)
ZK_FAKE_ELEMENT(external_char)
ZK_FAKE_ELEMENT(char_id)
ZK_FAKE_ELEMENT(meaning_start)
ZK_FAKE_ELEMENT(text_default_background)
ZK_FAKE_ELEMENT(text_default_background_music)
ZK_FAKE_ELEMENT(copy_permission)
ZK_FAKE_ELEMENT(permission_info)
ZK_FAKE_ELEMENT(print_permission)
ZK_FAKE_ELEMENT(select)
ZK_FAKE_ELEMENT(select_item)
ZK_FAKE_ELEMENT(text_body)
ZK_FAKE_ELEMENT(text_data)
ZK_FAKE_ELEMENT(text_default_font)
ZK_FAKE_ELEMENT(text_default_attribute)
ZK_FAKE_ELEMENT(key_entry)
ZK_FAKE_ELEMENT(key_item)
ZK_FAKE_ELEMENT(hanging_char)
ZK_FAKE_ELEMENT(top_prohibit_char)
ZK_FAKE_ELEMENT(end_prohibit_char)
ZK_FAKE_ELEMENT(kinsoku)
ZK_FAKE_ELEMENT(br)
ZK_FAKE_ELEMENT(telop)
ZK_FAKE_ELEMENT(yoko)
ZK_FAKE_ELEMENT(font)
ZK_FAKE_ELEMENT(page_break)
ZK_FAKE_ELEMENT(hr)
ZK_FAKE_ELEMENT(object)
ZK_FAKE_ELEMENT(p)
ZK_FAKE_ELEMENT(gen)
ZK_FAKE_ELEMENT(search_page_title)
ZK_FAKE_ELEMENT(key_input_region)
ZK_FAKE_ELEMENT(key_input_region_prompt)
ZK_FAKE_ELEMENT(enable_key_type)
ZK_FAKE_ELEMENT(search_link_item)
ZK_FAKE_ELEMENT(search_link_title)
