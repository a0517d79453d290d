// The first layout's steps on the object layer: the view's frame onto the
// item, the host's view settings onto the document, the flow composed from
// its start, and the item's first flow shown.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

int obj_item_set_geometry(ZkEngineContext*, SectionItem* item, const int16_t* geometry) {
  if (!item || !geometry) return ZK_ERR_GENERAL;
  // A view frame keeps its origin at 7, 8 and its size at 10, 11.
  item->full_size[0] = geometry[10];
  item->full_size[1] = geometry[11];
  return doc_item_set_geometry(item, geometry[7], geometry[8], geometry[10], geometry[11]);
}

int obj_doc_apply_style(ZkEngineContext* ctx, DocumentRecord* document, ViewSettingsRecord* style) {
  if (!document || !style) return ZK_ERR_GENERAL;
  if (int rc = obj_apply_view_settings(ctx, document, document->style, style); rc != ZK_OK) return rc;
  // The pages are laid out in the writing direction the settings left
  // (bit 0 set: horizontal).
  if (document->style && document->style->direction >= 0 && document->style->direction < 10)
    document->writing_mode = static_cast<uint16_t>(document->style->direction);
  // The built-in line spacing measures from the document's base size: the
  // settings' character size and direction.
  if (!document->base_size) {
    auto* base = static_cast<ZkBaseSize*>(eng_record_alloc(ctx, sizeof(ZkBaseSize)));
    if (!base) return ZK_ERR_NO_MEMORY;
    document->base_size = base;
    document->owns_base_size = 1;
  }
  if (document->owns_base_size && document->style) {
    document->base_size->size = document->style->size_code;
    document->base_size->direction_flags = static_cast<uint8_t>(document->style->direction & 1);
  }
  return ZK_OK;
}

int obj_flow_prepare(ZkEngineContext* ctx, DocumentRecord* document, void* flow) {
  SectionItem* item = document ? item_of(document) : nullptr;
  if (!item) return ZK_ERR_GENERAL;
  // The page fills the whole view in the mode the settings left.
  const uint32_t mode = document->writing_mode < 10 ? document->writing_mode : 0;
  item->area[0] = item->area[1] = 0;
  item->area[2] = item->page_sizes[mode];
  item->area[3] = item->page_sizes[10 + mode];
  // Content that lays itself out (a database-backed book) has no flow yet.
  if (!flow) return ZK_OK;
  auto* header = static_cast<ZkContentHeader*>(flow);
  if (int rc = obj_flow_compose_setup(ctx, document, header); rc != ZK_OK) return rc;
  // As entering a flow: each page is drawn on its background.
  if (ZkFlowRecord* f = as_text(header)) f->background_state = 7;
  // The book's flow became current when the book was opened: the settings
  // follow it now.
  return document->style ? obj_flow_activate(ctx, document, header) : ZK_OK;
}

int obj_item_goto_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t style_flags) {
  if (!document) return ZK_ERR_GENERAL;
  return obj_section_show_first(ctx, document, style_flags);
}
