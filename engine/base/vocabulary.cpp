// The markup vocabulary built at engine start: content-file suffixes, the
// element table found by hashed bucket, the search-page elements, size words,
// page-record readers, the character-class pages and the numeric defaults.
#include <cstdlib>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

const uint16_t kZbf[] = {'.', 'z', 'b', 'f', 0};
const uint16_t kZb0[] = {'.', 'z', 'b', '0', 0};
const uint16_t kZbk[] = {'.', 'z', 'b', 'k', 0};
const uint16_t kTxt[] = {'.', 't', 'x', 't', 0};
const uint16_t kText[] = {'.', 't', 'e', 'x', 't', 0};

// Ninety rows of 256 bits whose meaning belongs to the layers that read them;
// they start clear.
const uint8_t kBitRows[90][32] = {};

const uint8_t kClassRun[18] = {0, 2, 0, 4, 0, 3, 0, 1, 0, 0, 2, 0, 4, 0, 3, 0, 1, 0};
const int32_t kDefaults[11] = {0, 1, 1, 1, 256, 128, 4096, 64, 32, 128, 512};

// The page-object layer installs its readers of these record codes.
const PageRecordReaderEntry kPageRecordReaders[5] = {
    {665, nullptr}, {670, nullptr}, {658, nullptr}, {656, nullptr}, {0, nullptr}};

int media_nothing(ZkEngineContext*, DocumentRecord*, int32_t) { return 0; }

ZkEngineContext* g_engine = nullptr;
uint64_t g_engine_bytes = 0;
ZkPoolAllocFn g_alloc = nullptr;
ZkPoolFreeFn g_release = nullptr;

void* engine_alloc(size_t size) {
  void* p = g_alloc ? g_alloc(size) : std::malloc(size);
  if (p) g_engine_bytes += size;
  return p;
}

void engine_free(void* p, size_t size) {
  if (!p) return;
  g_engine_bytes -= size;
  if (g_release)
    g_release(p);
  else
    std::free(p);
}

constexpr size_t kSuffixBytes = sizeof(kContentSuffixes);
constexpr size_t kElementBytes = sizeof(kMarkupElements);
constexpr size_t kPageTableBytes = 256 * sizeof(uint8_t*);

}  // namespace

const ContentSuffixEntry kContentSuffixes[6] = {
    {kZbf, 1}, {kZb0, 1}, {kZbk, 2}, {kTxt, 2}, {kText, 2}, {nullptr, 0}};

const char* const kSizeWords5[6] = {"minimum", "small", "medium", "big", "maximum", nullptr};
const char* const kSizeWords3[4] = {"small", "medium", "big", nullptr};

// Sorted by bucket; a long name and its short code share one handler pair.
const MarkupElementEntry kMarkupElements[kMarkupElementCount + 1] = {
    {2, 1, "B", doc_elem_text_default_background_start, doc_elem_text_default_background_end},
    {2, 4, "ruby", doc_elem_ruby_start, doc_elem_ruby_end},
    {3, 1, "C", doc_elem_copy_permission_start, doc_elem_copy_permission_end},
    {6, 13, "external_char", doc_elem_external_char_start, doc_elem_external_char_end},
    {8, 13, "meaning_start", doc_elem_meaning_start_start, doc_elem_meaning_start_end},
    {9, 1, "I", doc_elem_select_item_start, doc_elem_select_item_end},
    {10, 23, "text_default_background", doc_elem_text_default_background_start, doc_elem_text_default_background_end},
    {13, 1, "M", doc_elem_text_default_background_music_start, doc_elem_text_default_background_music_end},
    {13, 15, "copy_permission", doc_elem_copy_permission_start, doc_elem_copy_permission_end},
    {15, 5, "rbase", doc_elem_rbase_start, doc_elem_rbase_end},
    {16, 7, "char_id", doc_elem_char_id_start, doc_elem_char_id_end},
    {16, 9, "text_body", doc_elem_text_body_start, doc_elem_text_body_end},
    {18, 9, "key_entry", doc_elem_key_entry_start, doc_elem_key_entry_end},
    {19, 1, "S", doc_elem_select_start, doc_elem_select_end},
    {21, 12, "hanging_char", doc_elem_hanging_char_start, doc_elem_hanging_char_end},
    {22, 11, "select_item", doc_elem_select_item_start, doc_elem_select_item_end},
    {23, 4, "rtop", doc_elem_rtop_start, doc_elem_rtop_end},
    {24, 2, "br", doc_elem_br_start, doc_elem_br_end},
    {26, 4, "yoko", doc_elem_yoko_start, doc_elem_yoko_end},
    {32, 9, "text_data", doc_elem_text_data_start, doc_elem_text_data_end},
    {33, 1, "a", doc_elem_rtop_start, doc_elem_rtop_end},
    {34, 1, "b", doc_elem_br_start, doc_elem_br_end},
    {34, 15, "permission_info", doc_elem_permission_info_start, doc_elem_permission_info_end},
    {35, 1, "c", doc_elem_char_id_start, doc_elem_char_id_end},
    {35, 8, "key_item", doc_elem_key_item_start, doc_elem_key_item_end},
    {36, 1, "d", doc_elem_text_default_font_start, doc_elem_text_default_font_end},
    {36, 5, "telop", doc_elem_telop_start, doc_elem_telop_end},
    {36, 17, "top_prohibit_char", doc_elem_top_prohibit_char_start, doc_elem_top_prohibit_char_end},
    {36, 29, "text_default_background_music", doc_elem_text_default_background_music_start, doc_elem_text_default_background_music_end},
    {37, 1, "e", doc_elem_external_char_start, doc_elem_external_char_end},
    {38, 1, "f", doc_elem_font_start, doc_elem_font_end},
    {39, 1, "g", doc_elem_page_break_start, doc_elem_page_break_end},
    {39, 4, "font", doc_elem_font_start, doc_elem_font_end},
    {40, 1, "h", doc_elem_hr_start, doc_elem_hr_end},
    {41, 1, "i", doc_elem_key_item_start, doc_elem_key_item_end},
    {42, 1, "j", doc_elem_permission_info_start, doc_elem_permission_info_end},
    {42, 2, "hr", doc_elem_hr_start, doc_elem_hr_end},
    {42, 7, "kinsoku", doc_elem_kinsoku_start, doc_elem_kinsoku_end},
    {43, 1, "k", doc_elem_key_entry_start, doc_elem_key_entry_end},
    {43, 10, "page_break", doc_elem_page_break_start, doc_elem_page_break_end},
    {44, 1, "l", doc_elem_telop_start, doc_elem_telop_end},
    {44, 6, "select", doc_elem_select_start, doc_elem_select_end},
    {45, 1, "m", doc_elem_meaning_start_start, doc_elem_meaning_start_end},
    {46, 1, "n", doc_elem_print_permission_start, doc_elem_print_permission_end},
    {47, 1, "o", doc_elem_object_start, doc_elem_object_end},
    {48, 1, "p", doc_elem_p_start, doc_elem_p_end},
    {49, 1, "q", doc_elem_kinsoku_start, doc_elem_kinsoku_end},
    {50, 1, "r", doc_elem_ruby_start, doc_elem_ruby_end},
    {51, 1, "s", doc_elem_text_data_start, doc_elem_text_data_end},
    {52, 1, "t", doc_elem_text_body_start, doc_elem_text_body_end},
    {53, 1, "u", doc_elem_text_default_attribute_start, doc_elem_text_default_attribute_end},
    {54, 1, "v", doc_elem_top_prohibit_char_start, doc_elem_top_prohibit_char_end},
    {55, 1, "w", doc_elem_end_prohibit_char_start, doc_elem_end_prohibit_char_end},
    {55, 6, "object", doc_elem_object_start, doc_elem_object_end},
    {56, 1, "x", doc_elem_hanging_char_start, doc_elem_hanging_char_end},
    {57, 1, "y", doc_elem_yoko_start, doc_elem_yoko_end},
    {57, 16, "print_permission", doc_elem_print_permission_start, doc_elem_print_permission_end},
    {58, 1, "z", doc_elem_rbase_start, doc_elem_rbase_end},
    {60, 3, "gen", doc_elem_gen_start, doc_elem_gen_end},
    {60, 22, "text_default_attribute", doc_elem_text_default_attribute_start, doc_elem_text_default_attribute_end},
    {62, 17, "end_prohibit_char", doc_elem_end_prohibit_char_start, doc_elem_end_prohibit_char_end},
    {63, 17, "text_default_font", doc_elem_text_default_font_start, doc_elem_text_default_font_end},
    {kMarkupBucketEnd, 0, nullptr, nullptr, nullptr},
};

const int32_t MarkupBucketStart[64] = {-1, -1, 0, 2, -1, -1, 3, -1, 4, 5, 6, -1, -1, 7, -1, 9, 10, -1, 12, 13, -1, 14, 15, 16, 17, -1, 18, -1, -1, -1, -1, -1, 19, 20, 21, 23, 25, 29, 30, 31, 33, 34, 35, 38, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 57, -1, 58, -1, 60, 61};

const SearchElementEntry kSearchElements[kSearchElementCount + 1] = {
    {"search_page", "s", nullptr, nullptr},
    {"search_page_title", "p", doc_elem_search_page_title_start, doc_elem_search_page_title_end},
    {"key_input_region", "k", doc_elem_key_input_region_start, doc_elem_key_input_region_end},
    {"key_input_region_prompt", "r", doc_elem_key_input_region_prompt_start,
     doc_elem_key_input_region_prompt_end},
    {"enable_key_type", "t", doc_elem_enable_key_type_start, doc_elem_enable_key_type_end},
    {"search_link_item", "i", doc_elem_search_link_item_start, doc_elem_search_link_item_end},
    {"search_link_title", "l", doc_elem_search_link_title_start, doc_elem_search_link_title_end},
    {"external_char", "e", doc_elem_external_char_start, doc_elem_external_char_end},
    {"char_id", "c", doc_elem_char_id_start, doc_elem_char_id_end},
    {nullptr, nullptr, nullptr, nullptr},
};

uint32_t eng_markup_bucket(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; p && *p; ++p) h = (3 * h + static_cast<uint8_t>(*p)) % 256;
  return h % 64;
}

const MarkupElementEntry* eng_markup_element_lookup(const MarkupElementEntry* table, const char* name) {
  if (!name) return nullptr;
  if (!table) table = kMarkupElements;
  uint32_t b = eng_markup_bucket(name);
  if (kMarkupEmptyBuckets >> b & 1) return nullptr;
  for (const MarkupElementEntry* e = table + MarkupBucketStart[b];
       e->bucket >= 0 && e->bucket <= 63 && static_cast<uint32_t>(e->bucket) == b; ++e)
    if (eng_strcmp(e->name, name) == 0) return e;
  return nullptr;
}

int eng_search_element_lookup(const SearchElementEntry* table, const char* name) {
  if (!name) return -1;
  if (!table) table = kSearchElements;
  for (uint32_t i = 0; i < kSearchElementCount && table[i].name; ++i)
    if (eng_strcmp(table[i].name, name) == 0 || eng_strcmp(table[i].short_code, name) == 0)
      return static_cast<int>(i);
  return -1;
}

int eng_globals_create() {
  if (g_engine) return ZK_OK;
  auto* ctx = static_cast<ZkEngineContext*>(engine_alloc(sizeof(ZkEngineContext)));
  if (!ctx) return ZK_ERR_NO_MEMORY;
  auto* g = static_cast<ZkEngineGlobals*>(engine_alloc(sizeof(ZkEngineGlobals)));
  if (!g) {
    engine_free(ctx, sizeof(ZkEngineContext));
    return ZK_ERR_NO_MEMORY;
  }
  eng_memset(g, 0, sizeof(ZkEngineGlobals));
  ctx->globals = g;
  auto* suffixes = static_cast<ContentSuffixEntry*>(engine_alloc(kSuffixBytes));
  if (!suffixes) {
    engine_free(g, sizeof(ZkEngineGlobals));
    engine_free(ctx, sizeof(ZkEngineContext));
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(suffixes, kContentSuffixes, kSuffixBytes);
  g->content_suffixes = suffixes;

  eng_memcpy(g->class_run, kClassRun, sizeof kClassRun);
  g->media_callbacks[0] = media_nothing;  // the page-object layer fills the other six
  g->viewer = nullptr;
  g->MarkupErrorWord = 0;
  for (uint32_t i = 0; i < 11; ++i) g->engine_defaults[i] = kDefaults[i];
  for (uint32_t i = 0; i < 90; ++i) g->bit_rows[i] = kBitRows[i];
  g->search_elements = kSearchElements;
  g->size_words5 = kSizeWords5;
  g->size_words3 = kSizeWords3;
  g->page_record_readers = kPageRecordReaders;
  g->engine_word = 0;
  g->engine_flag = 1;

  auto* elements = static_cast<MarkupElementEntry*>(engine_alloc(kElementBytes));
  auto* pages = elements ? static_cast<uint8_t**>(engine_alloc(kPageTableBytes)) : nullptr;
  if (!pages) {
    engine_free(elements, kElementBytes);
    g_engine = ctx;  // freed as a whole, as the tables built so far
    eng_globals_free(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(elements, kMarkupElements, kElementBytes);
  g->markup_elements = elements;
  uint8_t* const* class_pages = eng_char_class_pages();
  for (uint32_t i = 0; i < 256; ++i) pages[i] = class_pages[i];
  g->default_char_pages = pages;
  g->last_error = 0;
  g_engine = ctx;
  return ZK_OK;
}

void eng_globals_take_vocabulary(ZkEngineGlobals* into) {
  const ZkEngineGlobals* from = g_engine ? g_engine->globals : nullptr;
  if (!into || !from || into == from) return;
  // The tables stay the process-wide context's; a context only points at them.
  eng_memcpy(into->class_run, from->class_run, sizeof into->class_run);
  for (uint32_t i = 0; i < 7; ++i)
    if (!into->media_callbacks[i]) into->media_callbacks[i] = from->media_callbacks[i];
  for (uint32_t i = 0; i < 11; ++i) into->engine_defaults[i] = from->engine_defaults[i];
  for (uint32_t i = 0; i < 90; ++i) into->bit_rows[i] = from->bit_rows[i];
  into->search_elements = from->search_elements;
  into->size_words5 = from->size_words5;
  into->size_words3 = from->size_words3;
  into->page_record_readers = from->page_record_readers;
  into->content_suffixes = from->content_suffixes;
  into->markup_elements = from->markup_elements;
  if (!into->default_char_pages) into->default_char_pages = from->default_char_pages;
}

int eng_globals_free(ZkEngineContext* ctx) {
  if (!ctx) return ZK_OK;
  if (ZkEngineGlobals* g = ctx->globals) {
    engine_free(g->content_suffixes, kSuffixBytes);
    engine_free(g->markup_elements, kElementBytes);
    engine_free(g->default_char_pages, kPageTableBytes);
    engine_free(g, sizeof(ZkEngineGlobals));
  }
  engine_free(ctx, sizeof(ZkEngineContext));
  if (g_engine == ctx) g_engine = nullptr;
  return ZK_OK;
}

ZkEngineContext* eng_engine_context() { return g_engine; }

uint64_t eng_engine_bytes() { return g_engine_bytes; }

void eng_engine_set_allocator(ZkPoolAllocFn alloc, ZkPoolFreeFn release) {
  g_alloc = alloc;
  g_release = release;
}

int eng_root_pool_start() {
  EngineGlobalState* root = eng_root_pool_get();
  if (!root) root = eng_root_pool_create(nullptr, 1);
  if (!root) return ZK_ERR_GENERAL;
  // The serial counter and the table of open contents of the command layer.
  root->serial_counter = 0;
  for (EngineOpenContent& entry : root->open_contents) entry = EngineOpenContent{};
  return ZK_OK;
}
