// Small services of the command layer: the bridge to host callbacks, the
// host values of the viewer and the document, result lists, reading files
// of the open document by name, and settings requests applied to the
// document's style.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr uint16_t kResultListType = 76;

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return ctx && ctx->globals ? &ctx->globals->pool : nullptr;
}

bool is_viewer(const ViewerRecord* viewer) {
  return cmd_typed_is(viewer, 2);
}

ViewerRecord* current_viewer(ZkEngineContext* ctx) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return is_viewer(viewer) ? viewer : nullptr;
}

void enter(ViewerRecord* viewer) {
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
}

// The end of an operation under the viewer result convention: a general
// failure gives way to the more telling code a lower layer stored.
int32_t finish(ViewerRecord* viewer, int32_t code) {
  if (code == ZK_ERR_GENERAL || code == 254)
    code = viewer->abort_status != 0 ? viewer->abort_status : ZK_ERR_GENERAL;
  viewer->abort_status = code;
  viewer->last_result = code;
  if (viewer->abort_flag == 1) return ZK_ERR_ABORTED;
  return code == ZK_ERR_ABORTED ? ZK_OK : code;
}

int32_t no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

}  // namespace

// ------------------------------------------------------------- host callbacks

int32_t cmd_call_callback(ZkEngineContext*, HostCallbackFn callback, void* user, intptr_t a, int32_t b,
                          intptr_t c) {
  if (!callback) return ZK_ERR_GENERAL;
  return callback(user, a, static_cast<uint16_t>(b), c) != 0 ? ZK_ERR_GENERAL : ZK_OK;
}

int32_t cmd_call_host_callback(ZkEngineContext* ctx, HostCallbackFn callback, void* user, intptr_t a,
                               int32_t b, intptr_t c) {
  ViewerRecord* viewer = current_viewer(ctx);
  if (!callback || !viewer || !viewer->document) return ZK_ERR_GENERAL;
  if (viewer->document->callbacks_suppressed) return ZK_OK;
  return cmd_call_callback(ctx, callback, user, a, b, c);
}

// ------------------------------------------------ viewer and document values

int32_t cmd_viewer_set_host_pair(ZkEngineContext*, ViewerRecord* viewer, void* first, void* second) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->host_pair_first = first;
  viewer->host_pair_second = second;
  viewer->abort_status = viewer->last_result = ZK_OK;
  return ZK_OK;
}

int32_t cmd_viewer_set_host_value_1(ZkEngineContext*, ViewerRecord* viewer, void* value) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  if (value) viewer->host_value_1 = value;
  viewer->abort_status = viewer->last_result = ZK_OK;
  return ZK_OK;
}

int32_t cmd_viewer_set_host_value_2(ZkEngineContext*, ViewerRecord* viewer, void* value) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  if (value) viewer->host_value_2 = value;
  viewer->abort_status = viewer->last_result = ZK_OK;
  return ZK_OK;
}

int32_t cmd_doc_set_user_value(ZkEngineContext*, ViewerRecord* viewer, void* value) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  enter(viewer);
  // Without a document there is nowhere to keep the value.
  if (!viewer->document) return finish(viewer, ZK_ERR_GENERAL);
  viewer->document->user_value = value;
  // The host's drawing handle is its render target, which decodes the
  // pictures as well.
  viewer->document->image_decoder = value;
  return finish(viewer, ZK_OK);
}

int32_t cmd_doc_get_user_value(ZkEngineContext*, ViewerRecord* viewer, void** out) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  enter(viewer);
  if (!out) return finish(viewer, ZK_ERR_ARGUMENT);
  if (!viewer->document) return finish(viewer, ZK_ERR_GENERAL);
  *out = viewer->document->user_value;
  return finish(viewer, ZK_OK);
}

// --------------------------------------------------------------- result lists

namespace {

bool is_list(const ResultList* list) {
  return cmd_typed_is(list, kResultListType);
}

// The descriptor elements are freed with: the element type's, or each
// element's own when the list names none.
const EngineTypeDescriptor* element_descriptor(ZkEngineContext* ctx, const ResultList* list) {
  if (list->element_type == 0) return nullptr;
  const EngineTypeDescriptor* row = cmd_typed_find_descriptor(ctx, list->element_type);
  return row->type != 0 ? row : nullptr;
}

// Frees the owned elements front to back. Those freed leave the array at
// once, so a failure part way leaves the list holding only live records.
int32_t free_elements(ZkEngineContext* ctx, ResultList* list) {
  ZkPtrArray* array = list->array;
  if (!array || !array->items) return ZK_OK;
  const EngineTypeDescriptor* descriptor = element_descriptor(ctx, list);
  uint32_t freed = 0;
  int32_t code = ZK_OK;
  for (; freed < array->count; ++freed) {
    void* element = array->items[freed];
    if (!element || cmd_typed_array_free(ctx, element, descriptor, 1) != ZK_OK) {
      code = ZK_ERR_GENERAL;
      break;
    }
  }
  if (freed) eng_array_remove_range(array, 0, freed);
  return code;
}

// The list's share of the viewer result convention, on the current viewer.
template <typename Body>
int32_t on_list(ZkEngineContext* ctx, ResultList* list, Body body) {
  ViewerRecord* viewer = current_viewer(ctx);
  if (!viewer) return ZK_ERR_WRONG_TYPE;
  enter(viewer);
  if (!list) return finish(viewer, ZK_ERR_ARGUMENT);
  if (!is_list(list)) return finish(viewer, ZK_ERR_WRONG_TYPE);
  return finish(viewer, body());
}

}  // namespace

ResultList* cmd_result_list_new(ZkEngineContext* ctx) {
  if (!current_viewer(ctx)) return nullptr;
  return static_cast<ResultList*>(cmd_typed_array_new(ctx, kTypeDesc76, 1));
}

int32_t cmd_result_list_free(ZkEngineContext* ctx, ResultList* list) {
  if (!list) return ZK_ERR_ARGUMENT;
  if (!is_list(list)) return ZK_ERR_WRONG_TYPE;
  if (list->owning == 1) {
    if (int32_t rc = free_elements(ctx, list); rc != ZK_OK) return rc;
  }
  return cmd_typed_array_free(ctx, list, kTypeDesc76, 1);
}

int32_t cmd_result_list_count(ZkEngineContext* ctx, ResultList* list, uint32_t* out) {
  return on_list(ctx, list, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = list->array ? list->array->count : 0;
    return ZK_OK;
  });
}

int32_t cmd_result_list_get(ZkEngineContext* ctx, ResultList* list, int32_t index, void** out) {
  return on_list(ctx, list, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = nullptr;
    if (!list->array || index < 0 || static_cast<uint32_t>(index) >= list->array->count)
      return ZK_ERR_GENERAL;
    *out = list->array->items[index];
    return ZK_OK;
  });
}

int32_t cmd_result_list_remove_at(ZkEngineContext* ctx, ResultList* list, int32_t index, void** out) {
  return on_list(ctx, list, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = nullptr;
    if (!list->array || index < 0 || static_cast<uint32_t>(index) >= list->array->count)
      return ZK_ERR_GENERAL;
    void* element = eng_array_remove_at(list->array, static_cast<uint32_t>(index));
    if (!element) return ZK_ERR_GENERAL;
    *out = element;
    return ZK_OK;
  });
}

int32_t cmd_result_list_append(ZkEngineContext* ctx, ResultList* list, void* element) {
  return on_list(ctx, list, [&]() -> int32_t {
    if (!element) return ZK_ERR_ARGUMENT;
    // A record of another type would be released by the wrong operation
    // when the list frees what it holds.
    if (list->element_type != 0 && !cmd_typed_is(element, list->element_type)) return ZK_ERR_WRONG_TYPE;
    if (!list->array) return ZK_ERR_GENERAL;
    int rc = eng_array_append(ctx, list->array, element);
    if (rc == ZK_ERR_NO_MEMORY) return ZK_ERR_NO_MEMORY;
    return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  });
}

int32_t cmd_result_list_release_elements(ZkEngineContext* ctx, ResultList* list) {
  if (!list) return ZK_ERR_GENERAL;
  if (!is_list(list)) return ZK_ERR_WRONG_TYPE;
  if (list->owning != 1) return ZK_OK;
  return on_list(ctx, list, [&]() -> int32_t {
    if (free_elements(ctx, list) != ZK_OK) return ZK_ERR_GENERAL;
    // The type's release gives back the array and clears the pointer.
    kTypeDesc76->release(ctx, list);
    list->element_type = 0;
    list->owning = 0;
    return ZK_OK;
  });
}

int32_t cmd_result_list_set_element_type(ResultList* list, uint16_t type, uint16_t owning) {
  if (!is_list(list) || !list->array || list->array->count != 0) return ZK_ERR_GENERAL;
  // An owning list must know how to free what it will hold.
  if (owning == 1 && type != 0 && cmd_typed_find_descriptor(nullptr, type & 0xFFFE)->type == 0)
    return ZK_ERR_GENERAL;
  list->element_type = type & 0xFFFE;
  list->owning = owning;
  return ZK_OK;
}

int32_t cmd_result_list_reset(ZkEngineContext* ctx, ResultList* list) {
  if (!list) return ZK_ERR_GENERAL;
  if (!is_list(list)) return ZK_ERR_WRONG_TYPE;
  return on_list(ctx, list, [&]() -> int32_t {
    if (list->owning == 1 && free_elements(ctx, list) != ZK_OK) return ZK_ERR_GENERAL;
    kTypeDesc76->release(ctx, list);
    if (cmd_typed_init(ctx, list, kTypeDesc76) != ZK_OK) return ZK_ERR_GENERAL;
    return ZK_OK;
  });
}

// ----------------------------------------------------------- document files

namespace {

// The 8-bit form of a 16-bit name, on the pool; null with -17 in the error
// word when the pool runs out.
char* utf8_name(ZkEngineContext* ctx, const uint16_t* name) {
  uint64_t units = eng_wcslen(name);
  uint64_t room = 3 * units + 1;
  auto* out = room <= UINT32_MAX
                  ? static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(room)))
                  : nullptr;
  if (!out) {
    no_memory(ctx);
    return nullptr;
  }
  out[0] = 0;
  if (units) eng_utf16_to_utf8(name, static_cast<uint32_t>(units), out, static_cast<uint32_t>(room));
  return reinterpret_cast<char*>(out);
}

}  // namespace

int32_t cmd_doc_file_size(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, int32_t* out) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  if (!ctx || !name || !out) return ZK_ERR_ARGUMENT;
  if (!viewer->document) return ZK_ERR_GENERAL;
  char* path = utf8_name(ctx, name);
  if (!path) return ZK_ERR_NO_MEMORY;
  int32_t size = eng_resource_size(ctx, viewer->document->book_file, path);
  eng_pool_free(pool_of(ctx), path);
  if (size < 0) return ZK_ERR_GENERAL;
  *out = size;
  return ZK_OK;
}

int32_t cmd_doc_file_read(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, uint32_t offset,
                          uint32_t length, uint32_t* out_count, void* buffer) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  enter(viewer);
  if (out_count) *out_count = 0;
  if (!ctx || !name || !out_count || (!buffer && length)) return finish(viewer, ZK_ERR_ARGUMENT);
  if (!viewer->document) return finish(viewer, ZK_ERR_GENERAL);
  char* path = utf8_name(ctx, name);
  if (!path) return finish(viewer, ZK_ERR_NO_MEMORY);
  int32_t n = eng_resource_read(ctx, viewer->document->book_file, path, offset, static_cast<uint8_t*>(buffer),
                                length);
  eng_pool_free(pool_of(ctx), path);
  if (n < 0) return finish(viewer, n);
  *out_count = static_cast<uint32_t>(n);
  return finish(viewer, ZK_OK);
}

int32_t cmd_doc_file_read_checked(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                                  uint32_t offset, uint32_t length, uint32_t* out_count, void* buffer) {
  if (!name || !buffer) return ZK_ERR_GENERAL;
  return cmd_doc_file_read(ctx, viewer, name, offset, length, out_count, buffer);
}

int32_t cmd_doc_file_read_checked_2(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                                    uint32_t offset, uint32_t length, uint32_t* out_count, void* buffer) {
  return cmd_doc_file_read_checked(ctx, viewer, name, offset, length, out_count, buffer);
}

// ---------------------------------------------------------- settings requests

namespace {

uint32_t flag_word(const ViewSettingsRecord* request) {
  const uint8_t* m = request->change_mask;
  return uint32_t(m[0]) | uint32_t(m[1]) << 8 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 24;
}

uint16_t* wcs_copy(ZkEngineContext* ctx, const uint16_t* s) {
  uint64_t bytes = 2 * (uint64_t(eng_wcslen(s)) + 1);
  auto* copy = bytes <= UINT32_MAX
                   ? static_cast<uint16_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(bytes)))
                   : nullptr;
  if (copy) std::memcpy(copy, s, bytes);
  return copy;
}

bool same_name(const uint16_t* a, const uint16_t* b) {
  if (!a || !b) return a == b;
  return eng_wcscmp(a, b) == 0;
}

// The flow of the document's current item, or null.
ZkFlowRecord* current_flow(DocumentRecord* document) {
  if (!document || !document->items || document->current_index < 0 ||
      document->current_index >= document->item_count)
    return nullptr;
  SectionItem* item = document->items[document->current_index];
  return item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
}

// Applies the request's rows in table order; the two outputs are set as
// changes happen, so they stay true when a later row fails.
int32_t apply_rows(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* style,
                   const ViewSettingsRecord* request, uint32_t flags, int32_t& layout, int32_t& direction) {
  ViewerRecord* viewer = current_viewer(ctx);
  auto refused = [&]() -> int32_t {
    return viewer && viewer->abort_status != 0 ? viewer->abort_status : ZK_ERR_GENERAL;
  };
  auto note = [&](bool changed) {
    if (changed) layout = 1;
  };
  int32_t rc;

  if (flags & 0x1) {
    int16_t before = style->direction;
    // The layout flags carry the vertical switch in bit 0; the style's bit is
    // set for horizontal writing, as the open reads it.
    const int32_t bit = (request->layout_flags & 1) ? 0 : 1;
    if ((rc = eng_style_set_direction(ctx, style, bit)) != ZK_OK) return rc;
    if (style->direction != before) layout = direction = 1;
  }
  if (flags & 0x4) {
    uint8_t before = style->progression;
    if ((rc = eng_style_set_progression(ctx, style, (request->layout_flags & 8) ? 16 : 1)) != ZK_OK)
      return rc;
    note(style->progression != before);
  }
  struct Level {
    uint32_t flag;
    uint16_t value, most;
    uint16_t DocumentStyle::*field;
    int32_t (*set)(ZkEngineContext*, DocumentStyle*, uint16_t);
  };
  const Level levels[] = {
      {0x10, request->word_a, 4, &DocumentStyle::level_a, eng_style_set_level_a},
      {0x20, request->word_b, 4, &DocumentStyle::level_b, eng_style_set_level_b},
      {0x40, request->word_c, 5, &DocumentStyle::level_c, eng_style_set_level_c},
  };
  for (const Level& level : levels) {
    if (!(flags & level.flag)) continue;
    uint16_t before = style->*level.field;
    uint16_t value = level.value > level.most ? level.most : level.value;
    if ((rc = level.set(ctx, style, value)) != ZK_OK) return rc;
    note(style->*level.field != before);
  }
  if (flags & 0x80) {
    uint8_t before[3];
    std::memcpy(before, style->colour_1, 3);
    const uint8_t rgb[3] = {request->text_colour.r, request->text_colour.g, request->text_colour.b};
    if ((rc = eng_style_set_colour_1(ctx, style, rgb)) != ZK_OK) return rc;
    note(std::memcmp(before, style->colour_1, 3) != 0);
  }
  if (flags & 0x100) {
    uint8_t before[3];
    std::memcpy(before, style->colour_2, 3);
    const uint8_t rgb[3] = {request->back_colour.r, request->back_colour.g, request->back_colour.b};
    if ((rc = eng_style_set_colour_2(ctx, style, rgb)) != ZK_OK) return rc;
    note(std::memcmp(before, style->colour_2, 3) != 0);
  }
  if (flags & 0x10000) {
    const uint8_t rgb[3] = {request->third_colour.r, request->third_colour.g, request->third_colour.b};
    note(std::memcmp(rgb, style->colour_3, 3) != 0);
    std::memcpy(style->colour_3, rgb, 3);
    if ((rc = eng_colour_derive(uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16,
                                style->colour_3_derived)) != ZK_OK)
      return rc;
  }
  if (flags & 0x400) {
    uint16_t* before = nullptr;
    if (style->face_name && !(before = wcs_copy(ctx, style->face_name))) return no_memory(ctx);
    rc = request->font_name ? eng_style_set_face(ctx, style, request->font_name) : ZK_OK;
    bool changed = !same_name(before, style->face_name);
    eng_pool_free(pool_of(ctx), before);
    if (rc != ZK_OK) return rc;
    note(changed);
  }
  if (flags & 0x200) {
    uint16_t before = style->size_code;
    if ((rc = eng_style_set_size(ctx, style, request->word_d)) != ZK_OK) return rc;
    note(style->size_code != before);
  }
  if (flags & 0x4000) {
    int32_t value = request->switch_e == 1 ? 2 : request->switch_e;
    note(style->layout_mode != value);
    style->layout_mode = value;
  }
  if (flags & 0x8000) {
    int32_t value = request->rate;
    if (style->spacing[0] != value) {
      layout = 1;
      style->companions[0] = style->companions[1] = value;
    }
    style->spacing[0] = style->spacing[1] = value;
  }
  if (flags & 0x20000) {
    uint8_t before = style->value_d;
    if ((rc = eng_style_set_value_d(ctx, style, request->switch_c)) != ZK_OK) return rc;
    note(style->value_d != before);
  }
  // Switches E and F change how the page reads, not its layout.
  if (flags & 0x40000) style->switch_e = request->switch_a == 1 ? 1 : 0;
  if (flags & 0x80000) style->switch_f = request->switch_b == 1 ? 1 : 0;
  if (flags & 0x800) {
    note(style->value_g != request->mode3);
    style->value_g = request->mode3;
  }
  if (flags & 0x1000) {
    if (request->byte_value > 3) return refused();
    note(style->alignment != request->byte_value);
    style->alignment = request->byte_value;
  }
  if (flags & 0x2000) {
    if (request->switch_d > 1) return refused();
    uint8_t before = style->switch_h;
    if ((rc = eng_style_set_switch_h(ctx, style, request->switch_d)) != ZK_OK) return rc;
    note(style->switch_h != before);
  }
  if (flags & 0x400000) {
    note(style->value_i != request->word_l);
    style->value_i = request->word_l;
  }
  // One flag carries the whole count group of the view settings: the limit
  // with its switch, and switch J.
  if (flags & 0x800000) {
    if (style->limit[0] >= 0) {
      int16_t value = request->count_unset == 1 ? int16_t{0x7fff}
                      : request->count          ? static_cast<int16_t>((request->count & 0x3f) | 0x4000)
                                                : int16_t{0};
      bool changed = style->limit[0] != value;
      style->limit[0] = style->limit[1] = value;
      if (changed) {
        layout = 1;
        ZkFlowRecord* flow = current_flow(document);
        if (flow && flow->comp_state && flow->page_limit != 0) flow->page_limit = value;
      }
    }
    int32_t j = request->count_flag == 1 ? 1 : 0;
    note(style->switch_j[0] != j);
    style->switch_j[0] = style->switch_j[1] = j;
  }
  if (flags & 0x2000000) {
    int32_t before = style->value_k;
    if ((rc = eng_style_set_value_k(ctx, style, request->switch_f)) != ZK_OK) return rc;
    note(style->value_k != before);
  }
  return ZK_OK;
}

}  // namespace

int32_t cmd_apply_settings_request(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* style,
                                   ViewSettingsRecord* request, int32_t* out_layout_changed,
                                   int32_t* out_direction_changed) {
  if (out_layout_changed) *out_layout_changed = 0;
  if (out_direction_changed) *out_direction_changed = 0;
  if (!ctx || !ctx->globals || !style || !request) return ZK_ERR_ARGUMENT;
  if (!cmd_typed_is(request, 8)) return ZK_ERR_WRONG_TYPE;
  int32_t layout = 0, direction = 0;
  int32_t rc = apply_rows(ctx, document, style, request, flag_word(request), layout, direction);
  if (out_layout_changed) *out_layout_changed = layout;
  if (out_direction_changed) *out_direction_changed = direction;
  if (rc != ZK_OK) return rc;
  std::memset(request->change_mask, 0, sizeof request->change_mask);
  if (ViewerRecord* viewer = current_viewer(ctx)) viewer->abort_status = viewer->last_result = ZK_OK;
  return ZK_OK;
}
