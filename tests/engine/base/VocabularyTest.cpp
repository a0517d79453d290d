#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Long name of every element, keyed by every name it may be written with.
const std::map<std::string, std::string>& all_names() {
  static const std::map<std::string, std::string> names = [] {
    std::map<std::string, std::string> m;
    const char* pairs[][2] = {
        {"ruby", "r"}, {"rbase", "z"}, {"rtop", "a"}, {"external_char", "e"}, {"char_id", "c"},
        {"meaning_start", "m"}, {"text_default_background", "B"}, {"text_default_background_music", "M"},
        {"copy_permission", "C"}, {"permission_info", "j"}, {"print_permission", "n"}, {"select", "S"},
        {"select_item", "I"}, {"text_body", "t"}, {"text_data", "s"}, {"text_default_font", "d"},
        {"text_default_attribute", "u"}, {"key_entry", "k"}, {"key_item", "i"}, {"hanging_char", "x"},
        {"top_prohibit_char", "v"}, {"end_prohibit_char", "w"}, {"kinsoku", "q"}, {"br", "b"},
        {"telop", "l"}, {"yoko", "y"}, {"font", "f"}, {"page_break", "g"}, {"hr", "h"}, {"object", "o"},
    };
    for (auto& p : pairs) {
      m[p[0]] = p[0];
      m[p[1]] = p[0];
    }
    m["p"] = "p";
    m["gen"] = "gen";
    return m;
  }();
  return names;
}

TEST(Vocabulary, EveryElementIsFoundByItsBucket) {
  ASSERT_EQ(all_names().size(), kMarkupElementCount);
  for (auto& [name, handlers] : all_names()) {
    const MarkupElementEntry* e = eng_markup_element_lookup(nullptr, name.c_str());
    ASSERT_NE(e, nullptr) << name;
    EXPECT_STREQ(e->name, name.c_str());
    EXPECT_EQ(e->name_length, name.size());
    // A short code shares the handlers of its long name.
    const MarkupElementEntry* long_entry = eng_markup_element_lookup(nullptr, handlers.c_str());
    ASSERT_NE(long_entry, nullptr) << handlers;
    EXPECT_EQ(e->start, long_entry->start) << name;
    EXPECT_EQ(e->end, long_entry->end) << name;
    // Without a context every handler does nothing.
    e->start(nullptr, nullptr, e->name, nullptr);
    e->end(nullptr, nullptr, e->name);
  }
  // The stored order, the bucket starts and the empty-bucket mask agree with
  // the hash.
  for (uint32_t i = 0; i < kMarkupElementCount; ++i) {
    const MarkupElementEntry& e = kMarkupElements[i];
    EXPECT_EQ(static_cast<uint32_t>(e.bucket), eng_markup_bucket(e.name)) << e.name;
    if (i > 0) {
      EXPECT_LE(kMarkupElements[i - 1].bucket, e.bucket);
    }
    if (i == 0 || kMarkupElements[i - 1].bucket != e.bucket) {
      EXPECT_EQ(MarkupBucketStart[e.bucket], int32_t(i));
    }
  }
  EXPECT_EQ(kMarkupElements[kMarkupElementCount].bucket, 65);
  for (uint32_t b = 0; b < 64; ++b) EXPECT_EQ(MarkupBucketStart[b] < 0, (kMarkupEmptyBuckets >> b & 1) == 1) << b;

  EXPECT_EQ(eng_markup_bucket("B"), 2u);
  EXPECT_EQ(eng_markup_bucket("ruby"), 2u);
  EXPECT_EQ(eng_markup_bucket("p"), 48u);
  for (const char* shared : {"telop", "top_prohibit_char", "text_default_background_music", "d"})
    EXPECT_EQ(eng_markup_bucket(shared), 36u);
  EXPECT_EQ(eng_markup_element_lookup(nullptr, "text_body")->start, doc_elem_text_body_start);
  EXPECT_EQ(eng_markup_element_lookup(nullptr, "char_id")->start, doc_elem_char_id_start);
}

TEST(Vocabulary, UnknownNamesAndLinearSearchAgree) {
  EXPECT_EQ(eng_markup_element_lookup(nullptr, nullptr), nullptr);
  EXPECT_EQ(eng_markup_element_lookup(nullptr, ""), nullptr);  // bucket 0 is empty
  EXPECT_EQ(eng_markup_element_lookup(nullptr, "P"), nullptr);
  EXPECT_EQ(eng_markup_element_lookup(nullptr, "rub"), nullptr);
  EXPECT_EQ(eng_markup_element_lookup(nullptr, "ruby "), nullptr);
  std::mt19937 rng(7);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzBCIMS_";
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    int n = 1 + static_cast<int>(rng() % (i % 3 == 0 ? 3 : 12));
    for (int k = 0; k < n; ++k) name += letters[rng() % letters.size()];
    const MarkupElementEntry* linear = nullptr;
    for (uint32_t k = 0; k < kMarkupElementCount; ++k)
      if (name == kMarkupElements[k].name) linear = &kMarkupElements[k];
    ASSERT_EQ(eng_markup_element_lookup(nullptr, name.c_str()), linear) << name;
  }
}

TEST(Vocabulary, SearchPageElementsHaveTheirOwnShortCodes) {
  struct {
    const char* name;
    int index;
  } cases[] = {{"search_page", 0}, {"s", 0}, {"p", 1}, {"search_page_title", 1}, {"k", 2},
               {"r", 3},           {"t", 4}, {"i", 5}, {"l", 6},                 {"external_char", 7},
               {"e", 7},           {"c", 8}, {"ruby", -1}, {"x", -1},            {"", -1}};
  for (auto& c : cases) EXPECT_EQ(eng_search_element_lookup(nullptr, c.name), c.index) << c.name;
  EXPECT_EQ(eng_search_element_lookup(nullptr, nullptr), -1);
  EXPECT_EQ(kSearchElements[0].start, nullptr);
  EXPECT_EQ(kSearchElements[1].start, doc_elem_search_page_title_start);
  EXPECT_EQ(kSearchElements[kSearchElementCount].name, nullptr);
}

int fail_at = -1;  // allocation number that fails, -1 never
int allocations = 0;
void* counting_alloc(size_t size) {
  if (allocations++ == fail_at) return nullptr;
  return std::malloc(size);
}

TEST(Vocabulary, GlobalsCreatedOnceFreedWholeAndRolledBack) {
  ASSERT_EQ(eng_engine_context(), nullptr);
  uint64_t base = eng_engine_bytes();
  ASSERT_EQ(eng_globals_create(), 0);
  ZkEngineContext* ctx = eng_engine_context();
  ASSERT_NE(ctx, nullptr);
  ZkEngineGlobals* g = ctx->globals;
  uint64_t held = eng_engine_bytes();
  EXPECT_GT(held, base);

  EXPECT_EQ(g->viewer, nullptr);
  EXPECT_EQ(g->MarkupErrorWord, 0);
  EXPECT_EQ(g->class_run[1], 2);
  EXPECT_EQ(g->class_run[12], 4);
  EXPECT_EQ(g->engine_defaults[4], 256);
  EXPECT_EQ(g->engine_defaults[10], 512);
  EXPECT_EQ(g->media_callbacks[0](ctx, nullptr, 5), 0);
  EXPECT_EQ(g->search_elements, kSearchElements);
  EXPECT_STREQ(g->size_words5[4], "maximum");
  EXPECT_EQ(g->size_words3[3], nullptr);
  EXPECT_EQ(g->page_record_readers[0].code, 665);
  EXPECT_EQ(g->page_record_readers[3].code, 656);
  EXPECT_EQ(g->page_record_readers[4].code, 0);
  ASSERT_NE(g->content_suffixes, nullptr);
  const char* suffixes[] = {".zbf", ".zb0", ".zbk", ".txt", ".text"};
  int kinds[] = {1, 1, 2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    std::string s;
    for (const uint16_t* u = g->content_suffixes[i].suffix; *u; ++u) s += static_cast<char>(*u);
    EXPECT_EQ(s, suffixes[i]);
    EXPECT_EQ(g->content_suffixes[i].kind, kinds[i]);
  }
  EXPECT_EQ(g->content_suffixes[5].suffix, nullptr);
  ASSERT_NE(g->markup_elements, nullptr);
  EXPECT_EQ(eng_markup_element_lookup(g->markup_elements, "gen"), &g->markup_elements[58]);
  ASSERT_NE(g->default_char_pages, nullptr);
  EXPECT_EQ(g->default_char_pages[0x30], eng_char_class_pages()[0x30]);

  // A content's globals point at these tables; callbacks it set stay its own.
  {
    auto into = std::make_unique<ZkEngineGlobals>();
    auto own = [](ZkEngineContext*, DocumentRecord*, int32_t) { return 7; };
    into->media_callbacks[0] = own;
    eng_globals_take_vocabulary(into.get());
    EXPECT_EQ(into->content_suffixes, g->content_suffixes);
    EXPECT_EQ(into->markup_elements, g->markup_elements);
    EXPECT_EQ(into->search_elements, g->search_elements);
    EXPECT_EQ(into->size_words5, g->size_words5);
    EXPECT_EQ(into->size_words3, g->size_words3);
    EXPECT_EQ(into->page_record_readers, g->page_record_readers);
    EXPECT_EQ(into->default_char_pages, g->default_char_pages);
    EXPECT_EQ(into->engine_defaults[6], 4096);
    EXPECT_EQ(into->class_run[3], 4);
    EXPECT_EQ(into->media_callbacks[0](ctx, nullptr, 0), 7);
    EXPECT_EQ(eng_engine_bytes(), held);  // nothing copied, nothing allocated
  }

  // A second start changes nothing.
  EXPECT_EQ(eng_globals_create(), 0);
  EXPECT_EQ(eng_engine_context(), ctx);
  EXPECT_EQ(eng_engine_bytes(), held);
  EXPECT_EQ(eng_globals_free(ctx), 0);
  EXPECT_EQ(eng_engine_context(), nullptr);
  EXPECT_EQ(eng_engine_bytes(), base);
  EXPECT_EQ(eng_globals_free(nullptr), 0);

  // Out of memory at each step: -17, and nothing survives.
  eng_engine_set_allocator(counting_alloc, std::free);
  for (fail_at = 0; fail_at < 5; ++fail_at) {
    allocations = 0;
    EXPECT_EQ(eng_globals_create(), -17) << fail_at;
    EXPECT_EQ(eng_engine_context(), nullptr);
    EXPECT_EQ(eng_engine_bytes(), base);
  }
  fail_at = -1;
  allocations = 0;
  EXPECT_EQ(eng_globals_create(), 0);
  EXPECT_EQ(allocations, 5);
  eng_globals_free(eng_engine_context());
  eng_engine_set_allocator(nullptr, nullptr);
  EXPECT_EQ(eng_engine_bytes(), base);
}

TEST(Vocabulary, RootPoolStart) {
  ASSERT_EQ(eng_root_pool_get(), nullptr);
  ASSERT_EQ(eng_root_pool_start(), 0);
  EngineGlobalState* root = eng_root_pool_get();
  ASSERT_NE(root, nullptr);
  root->serial_counter = 4;
  root->open_contents[19] = EngineOpenContent{4, nullptr};
  EXPECT_EQ(eng_root_pool_start(), 0);  // the same root, its tables cleared
  EXPECT_EQ(eng_root_pool_get(), root);
  EXPECT_EQ(root->serial_counter, 0u);
  EXPECT_EQ(root->open_contents[19].serial, 0u);
  EXPECT_EQ(root->limit, 0xF000000u);
  eng_root_pool_destroy();
}

}  // namespace
