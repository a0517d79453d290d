// Document extras of the open and close road: the page-size check of the
// book properties, the member query of a book file, the document's local
// image, and the records a content kind holds until the close.
#include <cstdint>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

void release_local_image(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!d->local_image) return;
  lay_resource_unref(ctx, d->local_image, nullptr);
  d->local_image = nullptr;
}

}  // namespace

int32_t cmd_doc_size_check(ZkEngineContext*, ViewerRecord* viewer, int32_t* fits, uint16_t* a, uint16_t* b) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item || !fits) return ZK_ERR_GENERAL;
    const DocumentRecord* d = viewer->document;
    const uint16_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
    const int32_t width = item->page_sizes[mode], height = item->page_sizes[10 + mode];
    // A design size of 0 sets no minimum.
    *fits = (d->design_width > 0 && width < d->design_width) || (d->design_height > 0 && height < d->design_height)
                ? 0
                : 1;
    if (a) *a = static_cast<uint16_t>(d->design_width);
    if (b) *b = static_cast<uint16_t>(d->design_height);
    return ZK_OK;
  });
}

int32_t cmd_bvf_member_query(ZkEngineContext* ctx, const uint16_t* path, int32_t value, int32_t* out) {
  if (!out) return ZK_OK;
  if (!path || !path[0]) {
    *out = ZK_ERR_BVF_ARGUMENT;
    return ZK_OK;
  }
  BvfInfoRecord* info = nullptr;
  int32_t answer = bvf_info_new(&info, ctx);
  if (answer == ZK_OK) answer = bvf_info_by_path(path, info, static_cast<uint32_t>(value), ctx);
  if (info) bvf_info_free(info, ctx);
  *out = answer;
  return ZK_OK;
}

int32_t cmd_doc_set_local_image(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name) {
  if (!ctx || !ctx->globals || !zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  DocumentRecord* d = viewer->document;
  if (!name) {
    release_local_image(ctx, d);
    return ZK_OK;
  }
  ZkMemPool* pool = &ctx->globals->pool;
  static constexpr char kLocal[] = ":LOCAL";
  uint32_t bytes = 0;
  uint8_t* utf8 = eng_utf16_dup_utf8(ctx, name, &bytes);
  char* text = nullptr;
  if (utf8 && uint64_t{bytes} + sizeof kLocal <= UINT32_MAX) {
    text = static_cast<char*>(eng_pool_alloc(pool, static_cast<uint32_t>(bytes + sizeof kLocal)));
    if (text) {
      std::memcpy(text, utf8, bytes);
      std::memcpy(text + bytes, kLocal, sizeof kLocal);
    } else {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    }
  }
  if (utf8) eng_pool_free(pool, utf8);
  ResourceRef* ref = nullptr;
  bool held = false, ok = false;
  if (text) {
    // The kind goes by the file's own extension, in front of the marker.
    text[bytes] = 0;
    const int32_t k = cmd_local_image_kind(text);
    text[bytes] = kLocal[0];
    ref = k >= 0 ? lay_imageref_alloc(ctx) : nullptr;
    if (ref && lay_imageref_init(ctx, ref, text, static_cast<uint8_t>(k), nullptr, nullptr, 0, 0) == ZK_OK) {
      text = nullptr;  // the reference owns the name now
      lay_resource_retain(ref);
      held = true;
      uint32_t size = 0;
      ok = lay_resource_size(ctx, nullptr, ref, &size) == ZK_OK;
    }
  }
  if (!ok) {
    // A held reference gives its name back with it; a bare one has none.
    if (held) {
      lay_resource_unref(ctx, ref, nullptr);
    } else if (ref) {
      eng_pool_free(pool, ref);
    }
    if (text) eng_pool_free(pool, text);
    release_local_image(ctx, d);
    return ZK_ERR_GENERAL;
  }
  release_local_image(ctx, d);
  d->local_image = ref;
  return ZK_OK;
}

int32_t cmd_kind_records_release(EngineContentObject* object, uint8_t kind) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return ZK_ERR_GENERAL;
  ZkEngineContext* ctx = object->context;
  int32_t result = ZK_OK;
  auto free_list = [&](ListViewRecord** list) -> int32_t {
    if (!*list) return ZK_OK;
    int32_t rc = cmd_list_free(ctx, r->viewer, *list);
    if (rc == ZK_OK) *list = nullptr;
    return rc;
  };
  auto free_panel = [&]() -> int32_t {
    int32_t rc = cmd_panel_release(object);
    return rc == ZK_OK ? cmd_panel_free(object) : rc;
  };
  switch (kind) {
    case 2: result = free_list(&r->text_list); break;
    case 3: result = free_list(&r->jump_list); break;
    case 4: result = free_panel(); break;
    case 11: {
      // Leaving the search gives back its key and search; the object stays
      // in the kind the close gave it.
      const uint8_t closing = r->kind;
      result = cmd_obj_search_leave(object);
      r->kind = closing;
      break;
    }
    default: break;
  }
  // What another mode left open goes too: nothing else would free it.
  if (kind != 2) free_list(&r->text_list);
  if (kind != 3) free_list(&r->jump_list);
  if (kind != 4 && r->panel) free_panel();
  return result;
}
