// Page objects: the host plays them between a start and a stop, and is told
// on start where on the page the object sits.
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// Starting or stopping a page object calls its callback with a frame and then changes its state.
// The start frame is filled from the document's current item, while the stop frame carries just a
// context. The frame's class byte comes from the item's flow: cmd_object_kind_of turns the flow's
// flags into a kind, asking cmd_item_page_test when the flags are 1, and cmd_object_class_byte
// turns the kind into the byte. Failures to find a kind are recorded on the context's viewer.
constexpr uint16_t kNoKind = 0xFFFF;

ZkEngineContext* served_context() {
  EngineGlobalState* root = cmd_global_state();
  auto* served = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  return served ? served->context : nullptr;
}

SectionItem* current_item_of(DocumentRecord* d) {
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

// The page the object is on: the first of its keys on the item's pages,
// else counted from the item's page.
int32_t object_page(const PageObject* object, const SectionItem* item) {
  // Keys 3 to 8 on an item with pages 5 to 9 give page 5. Without an overlap, item page 4 and a
  // key offset of 2 give 4 + 2 + 1 = 7; 64-bit sums let the result be clamped instead of
  // overflowing.
  int64_t first = object->key_first, last = object->key_last;
  if (first <= last && first <= item->page_range[1] && last >= item->page_range[0])
    return static_cast<int32_t>(first > item->page_range[0] ? first : item->page_range[0]);
  int64_t page = int64_t{item->page} + (object->keyed ? int64_t{object->key_offset} : 0) + 1;
  if (page > INT32_MAX) return INT32_MAX;
  if (page < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(page);
}

void fill_frame(ZkEngineContext* ctx, PageObject* object, PageObjectFrame* frame) {
  DocumentRecord* document = object->document;
  SectionItem* item = current_item_of(document);
  // The caller's frame starts zeroed, so an early return leaves the members not yet filled at 0.
  if (!document || !document->style || !item) return;
  uint16_t direction = static_cast<uint16_t>(document->style->direction);
  frame->direction = direction;
  uint16_t kind = cmd_object_kind_of(ctx, object);
  if (kind == 0 && !(object->flow && (object->flow->kind_flags & 1))) return;
  frame->object_class = cmd_object_class_byte(kind);
  // Page number 1 is reported as 0 unless the class byte is 4, that is, kind 3.
  frame->page = document->page_number == 1 && frame->object_class != 4 ? 0 : document->page_number;
  if (document->content_kind == 1) {
    frame->flow_id = item->flow_id;
    frame->object_page = object_page(object, item);
  }
  frame->origin[0] = item->origin[0];
  frame->origin[1] = item->origin[1];
  // Bit 0 of the direction exchanges the two insets; the origin is not exchanged.
  bool swapped = direction & 1;
  frame->insets[0] = item->insets[swapped ? 1 : 0];
  frame->insets[1] = item->insets[swapped ? 0 : 1];
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  if (flow && (flow->kind_flags & 1)) frame->flow_flag = reinterpret_cast<ZkFlowRecord*>(flow)->second_flag;
}

}  // namespace

uint8_t cmd_object_class_byte(uint16_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    case 3: return 4;
    case 4: return 32;
    default: return 0;
  }
}

int32_t cmd_object_stop(ZkEngineContext* ctx, PageObject* object) {
  if (!object || object->state == kPageObjectStopped) return ZK_ERR_GENERAL;
  if (object->callback) {
    PageObjectFrame frame{};
    ZkEngineContext* served = served_context();
    frame.context = served ? served : ctx;
    object->callback(&frame, object);
  }
  // The state changes after the callback, which therefore still sees the object in its old state;
  // cmd_object_start keeps the same order.
  object->state = kPageObjectStopped;
  return ZK_OK;
}

int32_t cmd_object_start(ZkEngineContext* ctx, PageObject* object) {
  if (!object || object->state == kPageObjectRunning) return ZK_ERR_GENERAL;
  if (object->callback) {
    PageObjectFrame frame{};
    frame.context = ctx;
    fill_frame(ctx, object, &frame);
    object->callback(&frame, object);
  }
  object->state = kPageObjectRunning;
  return ZK_OK;
}

uint16_t cmd_object_kind_of(ZkEngineContext* ctx, PageObject* object) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  if (!viewer) return kNoKind;
  if (!object) {
    viewer->abort_status = viewer->last_result = ZK_ERR_ARGUMENT;
    return kNoKind;
  }
  SectionItem* item = current_item_of(object->document);
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (flow) {
    // The whole flag word is compared, so a word with several bits set matches no case and ends as
    // kNoKind.
    switch (flow->kind_flags) {
      case 8: return 3;
      case 2: return 1;
      case 1: {
        int32_t holds = 0;
        if (cmd_item_page_test(ctx, item, &holds) == ZK_OK) return holds ? 4 : 0;
        break;
      }
      default: break;
    }
  }
  // An abort status that is already set is kept, so the first failure is the one reported.
  if (viewer->abort_status == 0) viewer->abort_status = viewer->last_result = ZK_ERR_GENERAL;
  return kNoKind;
}

int32_t cmd_item_page_test(ZkEngineContext*, SectionItem* item, int32_t* out) {
  if (!item || !out) return ZK_ERR_GENERAL;
  *out = 0;
  ZkPtrArray* lines = zkview::lines_of(item);
  // An item without lines is a valid answer of 0, not an error.
  if (!lines) return ZK_OK;
  // A picture or an object run on a displayed line.
  for (uint32_t k = 0; k < lines->count; ++k) {
    const auto* line = static_cast<const LineRecord*>(lines->items[k]);
    if (!line || line->number < item->first_line || line->number > item->last_line) continue;
    for (uint32_t i = 0; i < line->runs.items.count; ++i) {
      const ContentNode* run = zkview::run_at(line, i);
      if (run && zkview::is_object(run)) {
        *out = 1;
        return ZK_OK;
      }
    }
  }
  return ZK_OK;
}
