// The links of the current page: a binary book's page carries link areas
// (a polygon each, a target in the book and an optional action list). The
// page's link classes, its target string, the hit test at a point and the
// link steps read them here.
#include <cstdint>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr uint8_t kTextFlowOps = 1;
constexpr uint16_t kActionJump = 665;
constexpr uint16_t kActionOpen = 656;

// The failure convention of these reads: -255 in the error and last-result
// words.
int32_t failed(ViewerRecord* v) {
  if (v) v->abort_status = v->last_result = ZK_ERR_GENERAL;
  return ZK_ERR_GENERAL;
}

SectionItem* item_of(ViewerRecord* v) { return zkcmd::is_view(v) ? zkcmd::current_item(v) : nullptr; }

// The book flow behind the item's text flow; null for any other flow.
ObjFlow* page_flow(SectionItem* item) {
  auto* h = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!h || h->op_kind != kTextFlowOps || !(h->kind_flags & 0x01)) return nullptr;
  return reinterpret_cast<ZkFlowRecord*>(h)->book_flow;
}

ObjLinkAreas* page_areas(SectionItem* item) {
  ObjFlow* f = page_flow(item);
  return f && f->links && f->links->areas ? f->links : nullptr;
}

uint32_t text_length(const char* s) { return s ? eng_strlen(s) : 0; }

// A jump or open action to an external target names it by a 16-bit text
// and an 8-bit URI; one into the book has neither.
bool external(const ObjAction& a) {
  return (a.type == kActionJump && a.form == 2) || (a.type == kActionOpen && a.target_kind == 1);
}

// One page link as the classifier reads it: the area's actions, or the
// area's own target into the book when it has none.
struct PageLink {
  ObjActionList* list = nullptr;
  std::vector<LinkAction> actions;
};

struct PageLinks {
  ZkEngineContext* ctx;
  ObjLinkAreas* areas = nullptr;
  std::vector<PageLink> links;
  explicit PageLinks(ZkEngineContext* c) : ctx(c) {}
  PageLinks(const PageLinks&) = delete;
  PageLinks& operator=(const PageLinks&) = delete;
  ~PageLinks() {
    for (PageLink& l : links) obj_action_list_free(ctx, l.list);
  }
  LinkActionList list_of(uint32_t i) const {
    return LinkActionList{uint32_t(links[i].actions.size()), links[i].actions.data()};
  }
};

// Reads the action list of every area of the page; -255 when a list is
// broken (the book is hostile: nothing is classified from it).
int32_t load(ZkEngineContext* ctx, SectionItem* item, PageLinks* out) {
  out->areas = page_areas(item);
  if (!out->areas) return ZK_OK;
  out->links.resize(out->areas->count);
  for (uint32_t i = 0; i < out->areas->count; ++i) {
    PageLink& l = out->links[i];
    ObjCursor at = out->areas->areas[i].actions;
    if (at.file && obj_read_action_list(ctx, &at, page_flow(item), &l.list) != ZK_OK) return ZK_ERR_GENERAL;
    for (uint32_t k = 0; l.list && l.list->elements && k < l.list->count; ++k) {
      const ObjAction& a = l.list->elements[k];
      LinkAction e{};
      if (a.type == kActionJump || a.type == kActionOpen) {
        e.kind = int32_t(kPageActionLink);
        if (external(a)) {
          e.target16 = a.text_a;
          e.target16_length = a.text_a ? a.text_a_length : 0;
          e.uri = a.text_b;
          e.uri_length = text_length(a.text_b);
        }
      }
      l.actions.push_back(e);
    }
    if (l.actions.empty()) l.actions.push_back(LinkAction{int32_t(kPageActionLink), 0, nullptr, 0, nullptr, 0, 0,
                                                          nullptr, nullptr, 0, {0, 0}, 0, 0});
  }
  return ZK_OK;
}

// The link the page acts on: the one a point hit last while its page is
// still shown, else the first.
uint32_t acting_link(const SectionItem* item, const PageLinks& links) {
  if (item->hit_link_flow == item->flow && item->hit_link >= 1 && item->hit_link <= links.links.size())
    return item->hit_link - 1u;
  return 0;
}

bool contains(const ObjLinkArea& a, int32_t x, int32_t y) {
  if (!a.target.points || a.target.point_count < 3) return false;
  const ObjPolygon p{a.target.point_count, a.target.points};
  return obj_polygon_contains(&p, x, y) == 1;
}

// The first area under a page point, or -1.
int32_t area_at(const ObjLinkAreas* areas, int32_t x, int32_t y) {
  for (uint32_t i = 0; areas && i < areas->count; ++i)
    if (contains(areas->areas[i], x, y)) return int32_t(i);
  return -1;
}

// A region document is an image-object flow; its regions are the layer
// sets of its pages. The one shown covers the part of the page's base
// image that its window puts on the item: that part is the region under a
// point there.
bool is_region_document(const ZkContentHeader* flow) { return flow->op_kind == 8 || (flow->kind_flags & 0x08); }

int32_t region_under_point(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, int16_t x, int16_t y,
                           bool* hit) {
  *hit = false;
  AnimatedImage* page = nullptr;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  if (eng_object_page_get(ctx, d, flow, item->img_page, &page) != ZK_OK || !page) return ZK_ERR_GENERAL;
  if (!page->layers || item->img_layer >= page->layer_count || !page->layers[item->img_layer]) return ZK_OK;
  int16_t at[2] = {0, 0}, shown[4] = {0, 0, 0, 0};
  if (lay_layerset_position_at(ctx, item, page, page->layers[item->img_layer]->position, at, shown) != ZK_OK)
    return ZK_ERR_GENERAL;
  const int64_t left = int64_t(at[0]) + shown[0], top = int64_t(at[1]) + shown[1];
  *hit = shown[2] > 0 && shown[3] > 0 && x >= left && x < left + shown[2] && y >= top && y < top + shown[3];
  return ZK_OK;
}

}  // namespace

int32_t cmd_link_classify_page(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out) {
  if (!out) return failed(viewer);
  *out = 0;
  SectionItem* item = item_of(viewer);
  if (!item || !viewer->document) return failed(viewer);
  // An image object with a target on the page: its file is what the
  // binding's image-link read fetches.
  const ContentNode* first = cmd_item_first_object(item);
  if (first && first->kind == NODE_OBJECT && eng_node_has_child_objects(first)) *out |= kLinkImageTarget;
  PageLinks links(ctx);
  if (load(ctx, item, &links) != ZK_OK) return failed(viewer);
  if (links.links.empty()) return ZK_OK;
  const LinkActionList list = links.list_of(acting_link(item, links));
  cmd_link_classify_list(&list, true, out);
  return ZK_OK;
}

int32_t cmd_link_target_string(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t** out, int32_t* length) {
  if (!out || !length) return failed(viewer);
  *out = nullptr;
  *length = 0;
  SectionItem* item = item_of(viewer);
  if (!item || !viewer->document) return failed(viewer);
  PageLinks links(ctx);
  if (load(ctx, item, &links) != ZK_OK) return failed(viewer);
  if (links.links.empty()) return ZK_OK;
  const LinkActionList list = links.list_of(acting_link(item, links));
  const uint16_t* text = nullptr;
  uint32_t n = 0;
  if (cmd_link_list_target(&list, &text, &n) != ZK_OK || n > 0x7FFFFFFF) return failed(viewer);
  // The text belongs to the action list, freed with it: the caller gets the
  // page item's own copy, kept until the next read.
  if (text && n) {
    auto* copy = static_cast<uint16_t*>(eng_record_alloc(ctx, uint32_t((uint64_t(n) + 1) * sizeof(uint16_t))));
    if (!copy) return failed(viewer);
    for (uint32_t i = 0; i < n; ++i) copy[i] = text[i];
    copy[n] = 0;
    eng_pool_free(&ctx->globals->pool, item->link_text);
    item->link_text = copy;
    *out = copy;
    *length = int32_t(n);
  }
  return ZK_OK;
}

int32_t cmd_link_region_flags(EngObj*, ViewerRecord* viewer, uint16_t* out) {
  if (!out) return failed(viewer);
  // No document of this engine keeps a current region: none has flags.
  *out = 0;
  return item_of(viewer) ? ZK_OK : failed(viewer);
}

int32_t cmd_region_current_name(EngObj*, ViewerRecord* viewer, const uint16_t** name, int32_t* index) {
  if (!name || !index) return failed(viewer);
  *name = nullptr;
  *index = -1;
  return item_of(viewer) ? ZK_OK : failed(viewer);
}

int32_t cmd_page_link_at(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* index,
                         uint32_t* mask) {
  if (!index || !mask) return ZK_ERR_ARGUMENT;
  *index = -1;
  *mask = 0;
  SectionItem* item = item_of(viewer);
  if (!item) return ZK_ERR_GENERAL;
  ObjLinkAreas* areas = page_areas(item);
  if (!areas) return ZK_OK;
  if (cmd_point_to_item(viewer, &x, &y) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t at = area_at(areas, x, y);
  if (at < 0) return ZK_OK;
  PageLinks links(ctx);
  if (load(ctx, item, &links) != ZK_OK) return ZK_ERR_GENERAL;
  const LinkActionList list = links.list_of(uint32_t(at));
  cmd_link_classify_list(&list, true, mask);
  *index = at;
  return ZK_OK;
}

int32_t cmd_hit_test_point(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flags, int16_t x, int16_t y,
                           int32_t* out) {
  if (!out) return failed(viewer);
  *out = 0;
  if (flags == 0) return ZK_OK;
  SectionItem* item = item_of(viewer);
  auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  if (!flow || !viewer->document) return failed(viewer);
  if (is_region_document(flow)) {
    if (cmd_point_to_item(viewer, &x, &y) != ZK_OK) return failed(viewer);
    bool hit = false;
    if (region_under_point(ctx, viewer->document, item, x, y, &hit) != ZK_OK) return failed(viewer);
    *out = hit ? 1 : 0;
    return ZK_OK;
  }
  // A fixed-layout page takes the keys' classes as hits, unless zoomed:
  // then its objects are hit as any page's.
  if ((flow->kind_flags & 0x02) && item->zoom_mode != 1) {
    *out = (flags & 0xF00) ? 1 : 0;
    return ZK_OK;
  }
  int32_t index = -1;
  uint32_t mask = 0;
  if (cmd_page_link_at(ctx, viewer, x, y, &index, &mask) != ZK_OK) return failed(viewer);
  // The link under the point becomes the one the page acts on.
  if (index < 0 || !(mask & flags)) return ZK_OK;
  item->hit_link_flow = item->flow;
  item->hit_link = uint16_t(index + 1);
  *out = 1;
  return ZK_OK;
}

int32_t cmd_link_step_577(EngObj* object, uint32_t n, void* name) {
  auto* rec = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  ViewerRecord* v = rec ? rec->viewer : nullptr;
  SectionItem* item = item_of(v);
  if (!item || !v->document) return ZK_ERR_STEP_FAILED;
  ObjLinkAreas* areas = page_areas(item);
  const uint32_t count = areas ? areas->count : 0;
  if (n < 1 || n > count || n > 0xFFFF) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  PageLinks links(ctx);
  if (load(ctx, item, &links) != ZK_OK) return ZK_ERR_STEP_FAILED;
  PageActionObject link{};
  if (obj_link_from_area(&areas->areas[n - 1], &link) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // A link whose actions lead out of the book is only classified.
  for (const LinkAction& a : links.links[n - 1].actions)
    if (a.uri || a.target16) link.link_type = 2;
  item->hit_link_flow = item->flow;
  item->hit_link = uint16_t(n);
  const int r = obj_link_action(ctx, &link, name, v->document, 1);
  obj_link_release(ctx, &link);
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_page_link_follow(EngObj* object, int16_t x, int16_t y) {
  auto* rec = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  ViewerRecord* v = rec ? rec->viewer : nullptr;
  if (!v || !item_of(v)) return ZK_ERR_STEP_FAILED;
  int32_t index = -1;
  uint32_t mask = 0;
  if (cmd_page_link_at(object->context, v, x, y, &index, &mask) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (index < 0 || !(mask & kLinkNoTarget)) return ZK_OK;
  if (cmd_link_step_577(object, uint32_t(index) + 1, nullptr) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // The page the link shows is laid out, so that the view's place names it.
  return cmd_view_refresh_item(object->context, v, 1) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}
