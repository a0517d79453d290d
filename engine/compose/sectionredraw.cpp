// Redraws of fixed-layout and object sections once their images are
// decoded: the whole current item, as the other sections are redrawn.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

int redraw_current(ZkEngineContext* ctx, DocumentRecord* document) {
  SectionItem* item = document ? eng_current_item(ctx) : nullptr;
  if (!item || item->document != document) return ZK_ERR_GENERAL;
  return obj_item_redraw(ctx, item, 0, document->writing_mode);
}

}  // namespace

int lay_redraw_fixed_section(ZkEngineContext* ctx, DocumentRecord* document) {
  return redraw_current(ctx, document);
}

int lay_redraw_object_section(ZkEngineContext* ctx, DocumentRecord* document) {
  return redraw_current(ctx, document);
}
