// The rows of the typed-record table: each type's size, the defaults its
// init fills in and what its release gives back to the pool.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return ctx && ctx->globals ? &ctx->globals->pool : nullptr;
}

template <typename T>
T* as(void* record) {
  return static_cast<T*>(record);
}

// Every field back to its zero value, the code kept.
template <typename T>
void reset(T* record) {
  uint16_t type = record->type;
  *record = T{};
  record->type = type;
}

template <typename T>
void free_block(ZkEngineContext* ctx, T*& block) {
  eng_pool_free(pool_of(ctx), block);
  block = nullptr;
}

// An owned record made as an array of one, freed the same way.
template <typename T>
int32_t free_one(ZkEngineContext* ctx, T*& record) {
  if (!record) return ZK_OK;
  int32_t rc = cmd_typed_array_free(ctx, record, nullptr, 1);
  if (rc == ZK_OK) record = nullptr;
  return rc;
}

template <typename T>
int32_t make_one(ZkEngineContext* ctx, const EngineTypeDescriptor* descriptor, T*& out) {
  out = static_cast<T*>(cmd_typed_array_new(ctx, descriptor, 1));
  if (out) return ZK_OK;
  // A failing init of the sub-record does not mark the context; the
  // caller's failure is out of memory either way.
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// A pointer array of owned records, on the pool.
int32_t make_list(ZkEngineContext* ctx, ZkPtrArray*& out) {
  out = static_cast<ZkPtrArray*>(eng_pool_alloc(pool_of(ctx), sizeof(ZkPtrArray)));
  if (!out || eng_ptrarray_init(ctx, out, 0, 1) != ZK_OK) {
    free_block(ctx, out);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

int32_t free_list(ZkEngineContext* ctx, ZkPtrArray*& list, bool with_elements) {
  if (!list) return ZK_OK;
  if (with_elements && list->items) {
    for (uint32_t i = 0; i < list->count; ++i) {
      if (int32_t rc = free_one(ctx, list->items[i]); rc != ZK_OK) return rc;
    }
  }
  eng_ptrarray_free(ctx, list);
  free_block(ctx, list);
  return ZK_OK;
}

int32_t embed_init(ZkEngineContext* ctx, void* record, const EngineTypeDescriptor* descriptor) {
  return cmd_typed_init(ctx, record, descriptor);
}

int32_t embed_release(ZkEngineContext* ctx, void* record) {
  return cmd_typed_clear(ctx, record, nullptr);
}

template <typename T>
int32_t init_zero(ZkEngineContext*, void* record) {
  reset(as<T>(record));
  return ZK_OK;
}

// Releases of records that own nothing put their defaults back.
template <typename T, int32_t (*Init)(ZkEngineContext*, void*)>
int32_t release_to_init(ZkEngineContext* ctx, void* record) {
  return Init(ctx, record);
}

// Records whose owned members are all plain blocks.
template <typename T, size_t N>
int32_t release_blocks(ZkEngineContext* ctx, void* record) {
  T* r = as<T>(record);
  for (size_t i = 0; i < N; ++i) free_block(ctx, r->blocks[i]);
  return ZK_OK;
}

template <typename T>
int32_t release_block(ZkEngineContext* ctx, void* record) {
  free_block(ctx, as<T>(record)->block);
  return ZK_OK;
}

// 2: the viewer.
int32_t init_viewer(ZkEngineContext* ctx, void* record) {
  auto* v = as<ViewerRecord>(record);
  v->document = nullptr;
  v->stop_request = v->abort_flag = v->abort_status = v->last_result = 0;
  eng_char_pages_clear(v->char_pages);
  v->udt_location = nullptr;
  v->state_location = nullptr;
  v->udt_enabled = 1;
  v->state_enabled = 1;
  int32_t rc = cmd_viewer_setup(ctx, v);
  v->abort_status = rc;
  v->last_result = rc;
  return rc;
}

int32_t release_viewer(ZkEngineContext* ctx, void* record) {
  auto* v = as<ViewerRecord>(record);
  if (int32_t rc = cmd_viewer_teardown(ctx, v); rc != ZK_OK) return rc;
  if (v->document) {
    if (int32_t rc = lay_doc_destroy(ctx, v->document); rc != ZK_OK) return rc;
    lay_doc_free_block(ctx, v->document);
    v->document = nullptr;
  }
  eng_char_pages_free(ctx, v->char_pages);
  free_block(ctx, v->udt_location);
  free_block(ctx, v->state_location);
  // A released viewer is no longer anyone's current viewer.
  if (ctx && ctx->globals && ctx->globals->viewer == v) ctx->globals->viewer = nullptr;
  return ZK_OK;
}

// 4: the text block holder.
int32_t init_text_block(ZkEngineContext* ctx, void* record) {
  auto* r = as<TextBlockHolder>(record);
  r->text = nullptr;
  r->count = 0;
  r->first_visible = 0;
  r->last_visible = -1;
  r->holds_lines = 0;
  return embed_init(ctx, &r->area, kTypeDesc6);
}

int32_t release_text_block(ZkEngineContext* ctx, void* record) {
  auto* r = as<TextBlockHolder>(record);
  // A panel's composed lines go as lines, with their array.
  if (r->holds_lines) {
    if (lay_lines_free(ctx, r->text) != ZK_OK) return ZK_ERR_GENERAL;
    r->text = nullptr;
    r->holds_lines = 0;
  }
  if (int32_t rc = doc_text_block_release(ctx, r->text); rc != ZK_OK) return rc;
  if (r->text) {
    eng_ptrarray_free(ctx, r->text);
    free_block(ctx, r->text);
  }
  r->count = 0;
  return embed_release(ctx, &r->area);
}

// 8: view settings.
void set_colour(TypedRecord70& colour, uint8_t r, uint8_t g, uint8_t b) {
  colour.r = r;
  colour.g = g;
  colour.b = b;
}

int32_t init_view_settings(ZkEngineContext* ctx, void* record) {
  auto* s = as<ViewSettingsRecord>(record);
  reset(s);
  embed_init(ctx, &s->text_colour, kTypeDesc70);
  embed_init(ctx, &s->back_colour, kTypeDesc70);
  embed_init(ctx, &s->third_colour, kTypeDesc70);
  set_colour(s->back_colour, 255, 255, 255);
  set_colour(s->third_colour, 0, 0, 255);
  s->mode3 = 2;
  s->byte_value = 3;
  s->switch_e = 1;
  s->rate = 1000;
  s->switch_c = s->switch_a = s->switch_b = 1;
  s->word_l = 1;
  s->switch_f = 1;
  return ZK_OK;
}

int32_t release_view_settings(ZkEngineContext* ctx, void* record) {
  auto* s = as<ViewSettingsRecord>(record);
  free_block(ctx, s->font_name);
  embed_release(ctx, &s->text_colour);
  embed_release(ctx, &s->back_colour);
  // The record keeps its defaults after a release.
  return init_view_settings(ctx, record);
}

// 10: selection state.
int32_t init_selection(ZkEngineContext* ctx, void* record) {
  auto* s = as<SelectionState>(record);
  reset(s);
  if (int32_t rc = embed_init(ctx, &s->later_end, kTypeDesc128); rc != ZK_OK) return rc;
  return embed_init(ctx, &s->earlier_end, kTypeDesc128);
}

int32_t release_selection(ZkEngineContext* ctx, void* record) {
  auto* s = as<SelectionState>(record);
  if (int32_t rc = embed_release(ctx, &s->later_end); rc != ZK_OK) return rc;
  return embed_release(ctx, &s->earlier_end);
}

// 12: a pair of owned typed records.
int32_t release_12(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord12>(record);
  if (int32_t rc = free_one(ctx, r->second); rc != ZK_OK) return rc;
  return free_one(ctx, r->first);
}

// 14: list view.
int32_t init_list_view(ZkEngineContext* ctx, void* record) {
  auto* l = as<ListViewRecord>(record);
  reset(l);
  l->first_shown = -1;
  l->last_shown = -1;
  l->current = 0xFFFF;
  return embed_init(ctx, &l->area, kTypeDesc6);
}

int32_t release_list_view(ZkEngineContext* ctx, void* record) {
  auto* l = as<ListViewRecord>(record);
  if (l->entries) {
    // The entries' composed lines belong to the list.
    if (l->entry_count > 0 && cmd_typed_is(l->entries, 134)) {
      auto* base = static_cast<uint8_t*>(l->entries);
      for (int32_t i = 0; i < l->entry_count; ++i) {
        auto* e = reinterpret_cast<EngineValueNodeRecord*>(base + static_cast<uint64_t>(i) * kTypeDesc134->element_size);
        if (!e->node) continue;
        if (lay_line_free(ctx, static_cast<LineRecord*>(e->node)) != ZK_OK) return ZK_ERR_GENERAL;
        e->node = nullptr;
      }
    }
    if (l->entry_count > 0) {
      // The element type comes from the entries' own header.
      if (int32_t rc = cmd_typed_array_free(ctx, l->entries, nullptr, static_cast<uint32_t>(l->entry_count));
          rc != ZK_OK)
        return rc;
    } else {
      eng_pool_free(pool_of(ctx), l->entries);
    }
    l->entries = nullptr;
  }
  l->entry_count = 0;
  l->viewer = nullptr;
  l->entry_list_object = nullptr;
  return embed_release(ctx, &l->area);
}

// 74: hit result.
int32_t init_hit(ZkEngineContext*, void* record) {
  auto* h = as<HitResult>(record);
  reset(h);
  h->kind = 0x1000;
  h->index = -1;
  return ZK_OK;
}

// 76: result list.
int32_t init_result_list(ZkEngineContext* ctx, void* record) {
  auto* l = as<ResultList>(record);
  reset(l);
  return make_list(ctx, l->array);
}

int32_t release_result_list(ZkEngineContext* ctx, void* record) {
  return free_list(ctx, as<ResultList>(record)->array, false);
}

// 128 to 138: value records.
void value_defaults(EngineValueRecord* v) {
  v->first = 0;
  v->second = 0;
  v->third = -1;
  v->extra = 0xFFFF;
  v->fourth = 0;
  v->fifth = 0xFFFF;
}

int32_t init_value(ZkEngineContext*, void* record) {
  value_defaults(as<EngineValueRecord>(record));
  return ZK_OK;
}

int32_t init_value_node(ZkEngineContext*, void* record) {
  auto* v = as<EngineValueNodeRecord>(record);
  value_defaults(v);
  v->node = nullptr;
  return ZK_OK;
}

// The referenced line or list belongs to the layer that composed it; the
// record only lets go of it.
int32_t release_value_node(ZkEngineContext*, void* record) {
  as<EngineValueNodeRecord>(record)->node = nullptr;
  return ZK_OK;
}

int32_t init_value_wide(ZkEngineContext*, void* record) {
  auto* v = as<EngineValueWideRecord>(record);
  value_defaults(v);
  v->node = nullptr;
  v->second_node = nullptr;
  return ZK_OK;
}

int32_t release_value_wide(ZkEngineContext*, void* record) {
  auto* v = as<EngineValueWideRecord>(record);
  v->node = nullptr;
  v->second_node = nullptr;
  return ZK_OK;
}

// 16: book information.
int32_t init_book_info(ZkEngineContext*, void* record) {
  auto* b = as<BookInfo>(record);
  reset(b);
  b->number_b = 255;
  return ZK_OK;
}

int32_t release_book_info(ZkEngineContext* ctx, void* record) {
  auto* b = as<BookInfo>(record);
  free_block(ctx, b->text_k);
  if (b->entries) {
    for (uint32_t i = 0; i < b->entry_count; ++i) {
      if (int32_t rc = free_one(ctx, b->entries[i]); rc != ZK_OK) return rc;
    }
    free_block(ctx, b->entries);
  }
  return init_book_info(ctx, record);
}

// 18: a text position of the composition layer.
int32_t init_18(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord18>(record);
  r->position = lay_textpos_alloc(ctx);
  if (!r->position) return ZK_ERR_GENERAL;
  if (lay_textpos_init(ctx, r->position) != ZK_OK) {
    lay_textpos_free(ctx, r->position);
    r->position = nullptr;
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int32_t release_18(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord18>(record);
  if (int32_t rc = lay_textpos_free(ctx, r->position); rc != ZK_OK) return rc;
  r->position = nullptr;
  return ZK_OK;
}

// 20: a block with a value record.
int32_t init_20(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord20>(record);
  r->block = nullptr;
  return embed_init(ctx, &r->value, kTypeDesc128);
}

int32_t release_20(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord20>(record);
  free_block(ctx, r->block);
  return embed_release(ctx, &r->value);
}

int32_t init_22(ZkEngineContext*, void* record) {
  auto* r = as<TypedRecord22>(record);
  r->first = r->second = -1;
  r->third = r->fourth = 0xFFFF;
  return ZK_OK;
}

int32_t init_162(ZkEngineContext*, void* record) {
  auto* r = as<TypedRecord162>(record);
  reset(r);
  r->value = -1;
  r->first = r->second = 0xFFFF;
  return ZK_OK;
}

int32_t release_162(ZkEngineContext* ctx, void* record) {
  release_blocks<TypedRecord162, 2>(ctx, record);
  return init_162(ctx, record);
}

int32_t init_170(ZkEngineContext*, void* record) {
  as<TypedRecord170>(record)->index = -1;
  return ZK_OK;
}

int32_t init_172(ZkEngineContext*, void* record) {
  auto* r = as<TypedRecord172>(record);
  reset(r);
  r->word = 1;
  return ZK_OK;
}

int32_t release_172(ZkEngineContext* ctx, void* record) {
  release_blocks<TypedRecord172, 6>(ctx, record);
  return init_172(ctx, record);
}

int32_t release_180(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord180>(record);
  free_block(ctx, r->block);
  r->extent = 0;
  return ZK_OK;
}

// 184: the grid. Its release frees the cells too, so that a grid freed by
// any road leaves nothing on the pool.
int32_t init_grid(ZkEngineContext*, void* record) {
  auto* g = as<GridRecord>(record);
  reset(g);
  g->word = 255;
  return ZK_OK;
}

int32_t release_grid(ZkEngineContext* ctx, void* record) {
  auto* g = as<GridRecord>(record);
  if (g->cells) {
    uint64_t cells = static_cast<uint64_t>(g->rows) * g->columns;
    for (uint64_t i = 0; i < cells; ++i) free_block(ctx, g->cells[i]);
    free_block(ctx, g->cells);
  }
  g->word = 255;
  return ZK_OK;
}

int32_t release_188(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord188>(record);
  free_block(ctx, r->block);
  return free_one(ctx, r->entries);
}

int32_t init_190(ZkEngineContext*, void* record) {
  auto* r = as<TypedRecord190>(record);
  reset(r);
  r->first = r->second = 0xFFFF;
  r->mark = 255;
  return ZK_OK;
}

// Released, the marks read 0 rather than their defaults.
int32_t release_190(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord190>(record);
  free_block(ctx, r->block);
  r->first = r->second = 0;
  r->mark = 0;
  return ZK_OK;
}

int32_t release_192(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord192>(record);
  free_block(ctx, r->block);
  if (int32_t rc = free_one(ctx, r->styled); rc != ZK_OK) return rc;
  return free_one(ctx, r->pairs);
}

int32_t init_196(ZkEngineContext*, void* record) {
  auto* r = as<TypedRecord196>(record);
  reset(r);
  std::memset(r->colour_b, 255, sizeof r->colour_b);
  return ZK_OK;
}

int32_t release_196(ZkEngineContext* ctx, void* record) {
  free_block(ctx, as<TypedRecord196>(record)->block);
  return init_196(ctx, record);
}

int32_t release_198(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord198>(record);
  for (int i = 0; i < 13; ++i) free_block(ctx, r->texts[i]);
  reset(r);
  return ZK_OK;
}

int32_t init_208(ZkEngineContext* ctx, void* record) {
  return make_one(ctx, kTypeDesc202, as<TypedRecord208>(record)->item);
}

int32_t release_208(ZkEngineContext* ctx, void* record) {
  return free_one(ctx, as<TypedRecord208>(record)->item);
}

int32_t init_210(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord210>(record);
  r->holder = nullptr;
  return make_one(ctx, kTypeDesc202, r->item);
}

int32_t release_210(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord210>(record);
  if (int32_t rc = free_one(ctx, r->item); rc != ZK_OK) return rc;
  return free_one(ctx, r->holder);
}

int32_t init_212(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord212>(record);
  reset(r);
  return make_one(ctx, kTypeDesc200, r->value);
}

int32_t release_212(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord212>(record);
  int32_t rc = free_one(ctx, r->value);
  if (rc == ZK_OK) rc = free_one(ctx, r->a);
  if (rc == ZK_OK) rc = free_one(ctx, r->b);
  if (rc == ZK_OK) rc = free_one(ctx, r->c);
  if (rc == ZK_OK) rc = free_one(ctx, r->d);
  return rc;
}

// A failing init gives back what it made: the block is freed without a
// release.
int32_t init_214(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord214>(record);
  reset(r);
  if (int32_t rc = make_one(ctx, kTypeDesc200, r->value); rc != ZK_OK) return rc;
  if (int32_t rc = make_list(ctx, r->entries); rc != ZK_OK) {
    free_one(ctx, r->value);
    return rc;
  }
  return ZK_OK;
}

int32_t release_214(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord214>(record);
  if (int32_t rc = free_one(ctx, r->value); rc != ZK_OK) return rc;
  return free_list(ctx, r->entries, true);
}

int32_t init_216(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord216>(record);
  reset(r);
  for (auto*& list : r->lists) {
    if (int32_t rc = make_list(ctx, list); rc != ZK_OK) {
      for (auto*& made : r->lists) free_list(ctx, made, false);
      return rc;
    }
  }
  return ZK_OK;
}

int32_t release_216(ZkEngineContext* ctx, void* record) {
  for (auto*& list : as<TypedRecord216>(record)->lists)
    if (int32_t rc = free_list(ctx, list, true); rc != ZK_OK) return rc;
  return ZK_OK;
}

int32_t release_220(ZkEngineContext* ctx, void* record) {
  return free_one(ctx, as<TypedRecord220>(record)->items);
}

int32_t release_224(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord224>(record);
  if (r->table) {
    if (int32_t rc = cmd_grid_free(ctx, r->table); rc != ZK_OK) return rc;
    r->table = nullptr;
  }
  free_block(ctx, r->block);
  return ZK_OK;
}

int32_t release_226(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord226>(record);
  release_blocks<TypedRecord226, 4>(ctx, record);
  if (r->table) {
    if (int32_t rc = cmd_grid_free(ctx, r->table); rc != ZK_OK) return rc;
    r->table = nullptr;
  }
  return free_one(ctx, r->values);
}

int32_t init_search_position(ZkEngineContext*, void* record) {
  auto* r = as<SearchPosition>(record);
  r->reference = nullptr;
  r->index = -1;
  return ZK_OK;
}

int32_t release_search_hit(ZkEngineContext* ctx, void* record) {
  auto* r = as<SearchHit>(record);
  free_block(ctx, r->before);
  free_block(ctx, r->hit);
  free_block(ctx, r->after);
  return ZK_OK;
}

int32_t release_232(ZkEngineContext* ctx, void* record) {
  release_blocks<TypedRecord232, 3>(ctx, record);
  return ZK_OK;
}

int32_t release_234(ZkEngineContext* ctx, void* record) {
  auto* r = as<TypedRecord234>(record);
  free_block(ctx, r->block);
  reset(r);
  return ZK_OK;
}

template <typename T>
constexpr EngineTypeDescriptor row(uint16_t code, TypedRecordOp init, TypedRecordOp release) {
  return {code, static_cast<uint32_t>(sizeof(T)), init, release};
}

template <typename T>
constexpr TypedRecordOp kZero = &init_zero<T>;

}  // namespace

// In the order the table has always had; lookups scan from the first row.
constexpr EngineTypeDescriptor kEngineTypeDescriptors[58] = {
    row<ViewerRecord>(2, init_viewer, release_viewer),
    row<TextBlockHolder>(4, init_text_block, release_text_block),
    row<ViewGeometry>(6, kZero<ViewGeometry>, kZero<ViewGeometry>),
    row<ViewSettingsRecord>(8, init_view_settings, release_view_settings),
    row<SelectionState>(10, init_selection, release_selection),
    row<TypedRecord12>(12, kZero<TypedRecord12>, release_12),
    row<ListViewRecord>(14, init_list_view, release_list_view),
    row<TypedRecord66>(66, kZero<TypedRecord66>, nullptr),
    row<TypedRecord68>(68, kZero<TypedRecord68>, nullptr),
    row<TypedRecord70>(70, kZero<TypedRecord70>, nullptr),
    row<TypedRecord72>(72, kZero<TypedRecord72>, release_block<TypedRecord72>),
    row<HitResult>(74, init_hit, init_hit),
    row<ResultList>(76, init_result_list, release_result_list),
    row<EngineValueRecord>(128, init_value, nullptr),
    row<EngineValueNodeRecord>(130, init_value_node, release_value_node),
    row<EngineValueNodeRecord>(134, init_value_node, release_value_node),
    row<EngineValueWideRecord>(136, init_value_wide, release_value_wide),
    row<BookInfo>(16, init_book_info, release_book_info),
    row<TypedRecord18>(18, init_18, release_18),
    row<TypedRecord20>(20, init_20, release_20),
    row<TypedRecord22>(22, init_22, init_22),
    row<TypedRecord160>(160, kZero<TypedRecord160>, kZero<TypedRecord160>),
    row<TypedRecord162>(162, init_162, release_162),
    row<TypedRecord164>(164, kZero<TypedRecord164>, release_blocks<TypedRecord164, 2>),
    row<TypedRecord166>(166, kZero<TypedRecord166>, kZero<TypedRecord166>),
    row<EngineValueNodeRecord>(138, init_value_node, release_value_node),
    row<TypedRecord168>(168, kZero<TypedRecord168>, kZero<TypedRecord168>),
    row<TypedRecord170>(170, init_170, init_170),
    row<TypedRecord172>(172, init_172, release_172),
    row<TypedRecord180>(180, kZero<TypedRecord180>, release_180),
    row<TypedRecord182>(182, kZero<TypedRecord182>, release_block<TypedRecord182>),
    row<GridRecord>(184, init_grid, release_grid),
    row<TypedRecord186>(186, kZero<TypedRecord186>, release_blocks<TypedRecord186, 5>),
    row<TypedRecord188>(188, kZero<TypedRecord188>, release_188),
    row<TypedRecord190>(190, init_190, release_190),
    row<TypedRecord192>(192, kZero<TypedRecord192>, release_192),
    row<TypedRecord194>(194, kZero<TypedRecord194>, kZero<TypedRecord194>),
    row<TypedRecord196>(196, init_196, release_196),
    row<TypedRecord198>(198, kZero<TypedRecord198>, release_198),
    row<TypedRecord200>(200, kZero<TypedRecord200>, kZero<TypedRecord200>),
    row<TypedRecord202>(202, kZero<TypedRecord202>, release_block<TypedRecord202>),
    row<TypedRecord204>(204, kZero<TypedRecord204>, release_block<TypedRecord204>),
    row<TypedRecord206>(206, kZero<TypedRecord206>, release_blocks<TypedRecord206, 2>),
    row<TypedRecord208>(208, init_208, release_208),
    row<TypedRecord210>(210, init_210, release_210),
    row<TypedRecord212>(212, init_212, release_212),
    row<TypedRecord214>(214, init_214, release_214),
    row<TypedRecord216>(216, init_216, release_216),
    row<TypedRecord218>(218, kZero<TypedRecord218>, release_blocks<TypedRecord218, 2>),
    row<TypedRecord220>(220, kZero<TypedRecord220>, release_220),
    row<TypedRecord222>(222, kZero<TypedRecord222>, kZero<TypedRecord222>),
    row<TypedRecord224>(224, kZero<TypedRecord224>, release_224),
    row<TypedRecord226>(226, kZero<TypedRecord226>, release_226),
    row<SearchPosition>(228, init_search_position, init_search_position),
    row<SearchHit>(230, kZero<SearchHit>, release_search_hit),
    row<TypedRecord232>(232, kZero<TypedRecord232>, release_232),
    row<TypedRecord234>(234, kZero<TypedRecord234>, release_234),
    {0, 0, nullptr, nullptr},
};

namespace {

constexpr const EngineTypeDescriptor* handle(uint16_t code) {
  for (const auto& row : kEngineTypeDescriptors)
    if (row.type == code) return &row;
  return nullptr;
}

}  // namespace

const EngineTypeDescriptor* const kTypeDesc2 = handle(2);
const EngineTypeDescriptor* const kTypeDesc4 = handle(4);
const EngineTypeDescriptor* const kTypeDesc6 = handle(6);
const EngineTypeDescriptor* const kTypeDesc8 = handle(8);
const EngineTypeDescriptor* const kTypeDesc10 = handle(10);
const EngineTypeDescriptor* const kTypeDesc12 = handle(12);
const EngineTypeDescriptor* const kTypeDesc14 = handle(14);
const EngineTypeDescriptor* const kTypeDesc66 = handle(66);
const EngineTypeDescriptor* const kTypeDesc68 = handle(68);
const EngineTypeDescriptor* const kTypeDesc70 = handle(70);
const EngineTypeDescriptor* const kTypeDesc72 = handle(72);
const EngineTypeDescriptor* const kTypeDesc74 = handle(74);
const EngineTypeDescriptor* const kTypeDesc76 = handle(76);
const EngineTypeDescriptor* const kTypeDesc128 = handle(128);
const EngineTypeDescriptor* const kTypeDesc130 = handle(130);
const EngineTypeDescriptor* const kTypeDesc134 = handle(134);
const EngineTypeDescriptor* const kTypeDesc136 = handle(136);
const EngineTypeDescriptor* const kTypeDesc16 = handle(16);
const EngineTypeDescriptor* const kTypeDesc18 = handle(18);
const EngineTypeDescriptor* const kTypeDesc20 = handle(20);
const EngineTypeDescriptor* const kTypeDesc22 = handle(22);
const EngineTypeDescriptor* const kTypeDesc160 = handle(160);
const EngineTypeDescriptor* const kTypeDesc162 = handle(162);
const EngineTypeDescriptor* const kTypeDesc164 = handle(164);
const EngineTypeDescriptor* const kTypeDesc166 = handle(166);
const EngineTypeDescriptor* const kTypeDesc138 = handle(138);
const EngineTypeDescriptor* const kTypeDesc168 = handle(168);
const EngineTypeDescriptor* const kTypeDesc170 = handle(170);
const EngineTypeDescriptor* const kTypeDesc172 = handle(172);
const EngineTypeDescriptor* const kTypeDesc180 = handle(180);
const EngineTypeDescriptor* const kTypeDesc182 = handle(182);
const EngineTypeDescriptor* const kTypeDesc184 = handle(184);
const EngineTypeDescriptor* const kTypeDesc186 = handle(186);
const EngineTypeDescriptor* const kTypeDesc188 = handle(188);
const EngineTypeDescriptor* const kTypeDesc190 = handle(190);
const EngineTypeDescriptor* const kTypeDesc192 = handle(192);
const EngineTypeDescriptor* const kTypeDesc194 = handle(194);
const EngineTypeDescriptor* const kTypeDesc196 = handle(196);
const EngineTypeDescriptor* const kTypeDesc198 = handle(198);
const EngineTypeDescriptor* const kTypeDesc200 = handle(200);
const EngineTypeDescriptor* const kTypeDesc202 = handle(202);
const EngineTypeDescriptor* const kTypeDesc204 = handle(204);
const EngineTypeDescriptor* const kTypeDesc206 = handle(206);
const EngineTypeDescriptor* const kTypeDesc208 = handle(208);
const EngineTypeDescriptor* const kTypeDesc210 = handle(210);
const EngineTypeDescriptor* const kTypeDesc212 = handle(212);
const EngineTypeDescriptor* const kTypeDesc214 = handle(214);
const EngineTypeDescriptor* const kTypeDesc216 = handle(216);
const EngineTypeDescriptor* const kTypeDesc218 = handle(218);
const EngineTypeDescriptor* const kTypeDesc220 = handle(220);
const EngineTypeDescriptor* const kTypeDesc222 = handle(222);
const EngineTypeDescriptor* const kTypeDesc224 = handle(224);
const EngineTypeDescriptor* const kTypeDesc226 = handle(226);
const EngineTypeDescriptor* const kTypeDesc228 = handle(228);
const EngineTypeDescriptor* const kTypeDesc230 = handle(230);
const EngineTypeDescriptor* const kTypeDescSearchPosition = handle(228);
const EngineTypeDescriptor* const kTypeDescSearchHit = handle(230);
