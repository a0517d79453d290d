// Value records: a place in an open document (flow, anchor, offset, object)
// handed between the commands and the view, their accessors, and the view
// operations that turn a place into numbers the host can use.
#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// The extra member's mark for no index. Zero cannot serve, because it is treated as a real index.
constexpr uint16_t kNoIndex = 0xFFFF;

// The lowest bit is ignored, so types 2 and 3 both pass.
bool is_viewer(const ViewerRecord* v) {
  return v && (v->type & 0xFFFE) == 2;
}

ViewerRecord* current_viewer(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return is_viewer(v) ? v : nullptr;
}

// The lowest bit of the type is masked off here too before the range check.
bool is_value(const EngineValueRecord* r) {
  if (!r) return false;
  uint16_t type = r->type & 0xFFFE;
  return type >= kValueTypeFirst && type <= kValueTypeLast;
}

// Must run before the work, so that finish sees only an abort or error code left by this
// operation. last_result keeps its old value until store.
void begin(ViewerRecord* v) {
  v->abort_flag = 0;
  v->abort_status = 0;
}

void store(ViewerRecord* v, int32_t code) {
  v->abort_status = code;
  v->last_result = code;
}

// Stores the outcome and gives what the caller sees: -253 once the abort
// poll stopped the work, 0 for an internal -253, and for -255 a code a
// lower layer already left in the error word.
int32_t finish(ViewerRecord* v, int32_t outcome) {
  // The general error gives way to a more exact code: with an outcome of -255 and -253 already in
  // the error word, -253 is what gets stored.
  if (outcome == ZK_ERR_GENERAL && v->abort_status != 0) outcome = v->abort_status;
  // Stored before the abort flag is looked at, so the view keeps the inner outcome even where the
  // caller is given a different code.
  store(v, outcome);
  if (v->abort_flag == 1) return ZK_ERR_ABORTED;
  return outcome == ZK_ERR_ABORTED ? ZK_OK : outcome;
}

// Getters: the member on success, the failure value otherwise.
template <class T, class F>
T get(ZkEngineContext* ctx, const EngineValueRecord* r, T failure, F member) {
  // Without a current viewer there is nowhere to record an error, so only the failure value comes
  // back. Otherwise the result words tell a failure from a member that happens to equal that
  // value.
  ViewerRecord* v = current_viewer(ctx);
  if (!v) return failure;
  begin(v);
  if (!is_value(r)) {
    store(v, ZK_ERR_ARGUMENT);
    return failure;
  }
  store(v, ZK_OK);
  return member(r);
}

template <class F>
int32_t set(ZkEngineContext* ctx, EngineValueRecord* r, F apply) {
  // Uses the context's viewer, not one passed in, and skips finish: the code returned is exactly
  // the one stored.
  ViewerRecord* v = current_viewer(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  begin(v);
  int32_t outcome = is_value(r) ? apply(r) : ZK_ERR_ARGUMENT;
  store(v, outcome);
  return outcome;
}

// A "PG" or "CR" reference: two tag bytes and a big-endian identifier.
bool reference_id(const uint8_t* ref, char a, char b, int32_t* id) {
  // The tags are tested in order, so a wrong first byte stops the reading there. When both match,
  // six bytes must be readable.
  if (!ref || ref[0] != static_cast<uint8_t>(a) || ref[1] != static_cast<uint8_t>(b)) return false;
  // Bytes 00 00 01 2C after the tag give 0x12C, that is 300. An identifier with its top bit set
  // comes out negative.
  uint32_t value = uint32_t(ref[2]) << 24 | uint32_t(ref[3]) << 16 | uint32_t(ref[4]) << 8 | ref[5];
  *id = static_cast<int32_t>(value);
  return true;
}

// The view's document and its current item.
struct Place {
  DocumentRecord* document = nullptr;
  SectionItem* item = nullptr;
};

// Fills the place only on success. A negative index, one past the end and an empty slot all give
// the general error.
int32_t current_item(const ViewerRecord* v, Place* p) {
  DocumentRecord* d = v->document;
  if (!d || d->current_index < 0 || !d->items || d->current_index >= d->item_count) return ZK_ERR_GENERAL;
  SectionItem* item = d->items[d->current_index];
  if (!item) return ZK_ERR_GENERAL;
  p->document = d;
  p->item = item;
  return ZK_OK;
}

// The value's first member is the flow identifier, searched for in the current item only. Callers
// must handle null.
ZkContentHeader* flow_of(ZkEngineContext* ctx, const Place& p, const EngineValueRecord* r) {
  return doc_item_find_by_id(ctx, p.item, static_cast<uint32_t>(r->first));
}

// Bit 0 of the kind flags marks a text flow; testing it first is what permits the cast.
ZkFlowRecord* as_text(ZkContentHeader* flow) {
  return flow && (flow->kind_flags & 1) ? reinterpret_cast<ZkFlowRecord*>(flow) : nullptr;
}

// The flow's page-object record, read when it has not been.
int32_t ensure_read(ZkEngineContext* ctx, ZkContentHeader* flow) {
  return flow->body ? ZK_OK : eng_part_ensure_header(ctx, flow);
}

// Gives the flow's index in the current item; out is untouched on failure.
int32_t page_index(ZkEngineContext* ctx, const ViewerRecord* v, const EngineValueRecord* r, int32_t* out) {
  Place p;
  if (current_item(v, &p) != ZK_OK) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = flow_of(ctx, p, r);
  if (!flow) return ZK_ERR_GENERAL;
  uint32_t index = 0;
  int32_t rc = doc_flow_entry_index(ctx, p.item, flow, &index);
  if (rc != ZK_OK) return rc;
  *out = static_cast<int32_t>(index);
  return ZK_OK;
}

// An explicit offset wins, then the anchor, and with neither the answer is -1 with success. A
// third member of 120 gives 120 even if an anchor is set, and an offset of 0 counts as explicit.
int32_t offset_resolve(ZkEngineContext* ctx, const ViewerRecord* v, const EngineValueRecord* r,
                       int32_t* out) {
  if (r->third != -1) {
    *out = r->third;
    return ZK_OK;
  }
  if (r->second == 0) {
    *out = -1;
    return ZK_OK;
  }
  Place p;
  if (current_item(v, &p) != ZK_OK) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = flow_of(ctx, p, r);
  if (!flow) return ZK_ERR_GENERAL;
  AnchorNode* anchor = nullptr;
  int32_t rc = lay_object_lookup(ctx, flow, r->second, &anchor);
  if (rc != ZK_OK) return rc;
  if (!anchor) return ZK_ERR_GENERAL;
  *out = anchor->position;
  return ZK_OK;
}

// Block index of an offset in a text flow (-255 when it cannot be had).
int32_t block_of(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t offset, int32_t* block) {
  // The callee gets the address of this function's own copy, so the caller's offset cannot change.
  return eng_flow_block_of_position(ctx, flow, &offset, block) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Settles on one block and one offset for the place, then asks obj_progress_get for the
// percentage. The sources are tried in order: an index without an anchor, an anchor with an index,
// the start of the flow, and last an offset or anchor alone.
int32_t percent_get(ZkEngineContext* ctx, const ViewerRecord* v, const EngineValueRecord* r, uint16_t* out) {
  Place p;
  if (current_item(v, &p) != ZK_OK) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = flow_of(ctx, p, r);
  if (!flow) return ZK_OK;  // a place the item does not hold: 0 per cent
  if (int32_t rc = ensure_read(ctx, flow); rc != ZK_OK) return rc;

  int32_t offset = r->third;
  uint16_t index = r->extra;
  int32_t block = 0;
  ZkFlowRecord* text = as_text(flow);
  // With no anchor, the index is turned into an offset that replaces the explicit one. If extra is
  // 4 and the unit lies at 900, offset becomes 900 and its block is looked up below. If the unit
  // is not found, the index is dropped and the third member still counts.
  if (r->second == 0 && index != kNoIndex) {
    int32_t located = -1;
    if (int32_t rc = flow_op_unit_position(ctx, flow, p.document, index, &located); rc != ZK_OK) return rc;
    if (located == -1)
      index = kNoIndex;
    else
      offset = located;
  }
  // With an anchor, the index is itself the block number, and only the offset has to be resolved.
  if (r->second != 0 && index != kNoIndex) {
    if (int32_t rc = offset_resolve(ctx, v, r, &offset); rc != ZK_OK) return rc;
    block = index;
  } else if (offset == -1 && r->second == 0) {
    // Nothing names a place in the flow: its start.
    if (text) {
      // Blocks are counted from 1, so this is the first one, and its start need not be 0.
      BlockRecord* first = eng_flow_block_at(ctx, text, 1);
      if (!first) return ZK_ERR_GENERAL;
      offset = first->start;
      block = 1;
    } else if (flow->kind_flags & 8) {
      offset = 0;
      block = -1;
    } else if (flow->kind_flags & 2) {
      offset = 0;
      block = 1;
    } else {
      offset = -1;
      block = index;
    }
  } else {
    // An offset of -1 here means an anchor is set, since the branch above took the case with
    // neither.
    if (offset == -1) {
      if (int32_t rc = offset_resolve(ctx, v, r, &offset); rc != ZK_OK) return rc;
    }
    // Only text needs a lookup to find the block; the other kinds use the same fixed block numbers
    // as at the start of a flow.
    if (text) {
      if (block_of(ctx, text, offset, &block) != ZK_OK) return ZK_ERR_GENERAL;
    } else if (flow->kind_flags & 8) {
      block = -1;
    } else if (flow->kind_flags & 2) {
      block = 1;
    } else {
      block = index;
    }
  }
  // Both ends of the range are the same point.
  PlaceRecord place{r->first, block, block, offset, offset};
  ProgressRecord progress{};
  if (int32_t rc = obj_progress_get(ctx, p.document, &progress, &place); rc != ZK_OK) return rc;
  *out = progress.percent;
  return ZK_OK;
}

// Adds the block's number within the flow to the flow's start number in the item: a start of 12
// and block 3 give 15. The sum is cut to 16 bits.
int32_t block_number_get(ZkEngineContext* ctx, const ViewerRecord* v, const EngineValueRecord* r,
                         uint16_t* out) {
  Place p;
  if (current_item(v, &p) != ZK_OK) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = flow_of(ctx, p, r);
  // Success with out untouched; cmd_value_block_number_get has already set it to 0.
  if (!flow) return ZK_OK;
  if (int32_t rc = ensure_read(ctx, flow); rc != ZK_OK) return rc;
  // Flows that are not text have one block.
  int32_t block = 1;
  ZkFlowRecord* text = as_text(flow);
  // Offset 0 is taken as block 1 without a lookup.
  if (r->third != 0 && text && block_of(ctx, text, r->third, &block) != ZK_OK) return ZK_ERR_GENERAL;
  uint32_t start = 0;
  if (int32_t rc = doc_flow_entry_start(ctx, p.item, flow, &start); rc != ZK_OK) return rc;
  *out = static_cast<uint16_t>(start + static_cast<uint32_t>(block));
  return ZK_OK;
}

// The sign is the reverse of strcmp: 1 means a comes before b, -1 after, 0 the same place. Pages 3
// and 5 give 1; offsets 40 and 10 on one page give -1. A value without a flow comes before one
// that has it, and two such values are an error.
int32_t compare(ZkEngineContext* ctx, const ViewerRecord* v, const EngineValueRecord* a,
                const EngineValueRecord* b, int16_t* out) {
  if (a->first == 0) {
    if (b->first == 0) return ZK_ERR_ARGUMENT;
    *out = 1;
    return ZK_OK;
  }
  if (b->first == 0) {
    *out = -1;
    return ZK_OK;
  }
  int32_t pa = 0, pb = 0;
  if (int32_t rc = page_index(ctx, v, a, &pa); rc != ZK_OK) return rc;
  if (int32_t rc = page_index(ctx, v, b, &pb); rc != ZK_OK) return rc;
  if (pa != pb) {
    *out = pa < pb ? 1 : -1;
    return ZK_OK;
  }
  // An unset offset sorts before any set one on the same page. Anchors are not resolved here, so
  // two values that differ only in their anchor compare as equal.
  if (a->third == -1)
    *out = b->third != -1 ? 1 : 0;
  else if (b->third == -1)
    *out = -1;
  else
    *out = a->third < b->third ? 1 : (a->third > b->third ? -1 : 0);
  return ZK_OK;
}

// Gives each known page kind its own bit; kind 3 and other unlisted kinds give 0.
uint32_t kind_code(uint8_t kind) {
  switch (kind) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    case 4:
      return 0x20;
    default:
      return 0;
  }
}

uint32_t page_kind_code(ZkEngineContext* ctx, SectionItem* item, uint32_t page) {
  // The starting value matches no listed kind, so it maps to 0 if it is left unchanged.
  uint8_t kind = 0xFF;
  return doc_item_page_kind(ctx, item, page, &kind) == ZK_OK ? kind_code(kind) : 0;
}

// Works from the item's own current flow, not from a value record. A side without a page keeps the
// 0 set by cmd_neighbour_page_kinds.
int32_t neighbour_kinds(ZkEngineContext* ctx, const ViewerRecord* v, uint32_t* previous, uint32_t* next) {
  Place p;
  if (current_item(v, &p) != ZK_OK || !p.item->flow) return ZK_ERR_GENERAL;
  // An item without a page table (a plain book's one flow) has no pages around.
  if (p.item->entry_count <= 0) return ZK_OK;
  uint32_t page = 0;
  auto* flow = static_cast<ZkContentHeader*>(p.item->flow);
  if (int32_t rc = doc_flow_entry_index(ctx, p.item, flow, &page); rc != ZK_OK) return rc;
  // The page number is unsigned, so page 0 must be kept out or the subtraction would wrap.
  if (page > 0) *previous = page_kind_code(ctx, p.item, page - 1);
  // Both sides are widened to compare signed with unsigned correctly. With 3 entries, page 1 has a
  // next page and page 2 has none.
  if (int64_t(page) < int64_t(p.item->entry_count) - 1) *next = page_kind_code(ctx, p.item, page + 1);
  return ZK_OK;
}

// Takes the first source that states a direction: the part direction for documents of kind 1, the
// document style, then the item's first entry. If none does, out keeps the 0 set by the caller.
int32_t direction_override(ZkEngineContext* ctx, const ViewerRecord* v, uint16_t* out) {
  Place p;
  if (current_item(v, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (p.document->kind == 1) {
    uint32_t has_parts = 0;
    uint16_t direction = 0;
    if (int32_t rc = bvf_db_part_direction(ctx, p.document, &has_parts, &direction); rc != ZK_OK) return rc;
    if (has_parts && direction != 0) {
      *out = direction;
      return ZK_OK;
    }
  }
  uint8_t flags = 0, value = 0;
  // Bit 2 of the flags says that a direction is given, and the low bit of the value then picks 2
  // or 1. A failed read is not an error here; the search moves on to the first entry.
  if (eng_doc_style_direction(ctx, p.document, &flags, &value) == ZK_OK && (flags & 0x04)) {
    *out = (value & 1) ? 2 : 1;
    return ZK_OK;
  }
  auto* first = static_cast<ZkContentHeader*>(doc_item_entry_get(p.item, 0));
  if (!first) return ZK_OK;
  if (first->kind_flags & 8) {
    *out = 1;
  } else if (first->kind_flags & 1) {
    // Unlike the document style, a failure here ends the search with an error. A text flow that
    // states no direction gives 1, not 0.
    if (eng_flow_style_direction(ctx, first, &flags, &value) != ZK_OK) return ZK_ERR_GENERAL;
    *out = ((flags & 0x04) && (value & 1)) ? 2 : 1;
  }
  return ZK_OK;
}

// The frame of every view operation: the view's type, the null checks and
// the result words.
template <class F>
int32_t view_op(ViewerRecord* v, bool arguments_present, F work) {
  // The type is checked before begin, which writes into the view. The work runs only when the
  // arguments are present, so the lambdas can use their pointers without checks.
  if (!is_viewer(v)) return ZK_ERR_WRONG_TYPE;
  begin(v);
  if (!arguments_present) {
    store(v, ZK_ERR_ARGUMENT);
    return ZK_ERR_ARGUMENT;
  }
  return finish(v, work());
}

}  // namespace

// Makes a typed array of one element, which cmd_value_free gives back with the same count. Both
// need a current viewer, and null can mean that there is none.
EngineValueRecord* cmd_value_new(ZkEngineContext* ctx) {
  ViewerRecord* v = current_viewer(ctx);
  if (!v) return nullptr;
  begin(v);
  auto* r = static_cast<EngineValueRecord*>(cmd_typed_array_new(ctx, kTypeDesc128, 1));
  store(v, r ? ZK_OK : ZK_ERR_GENERAL);
  return r;
}

int32_t cmd_value_free(ZkEngineContext* ctx, EngineValueRecord* record) {
  ViewerRecord* v = current_viewer(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  begin(v);
  int32_t outcome = ZK_ERR_ARGUMENT;
  // A null record is an argument error, and every failure to free is reported as the general
  // error.
  if (record) outcome = cmd_typed_array_free(ctx, record, nullptr, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  store(v, outcome);
  return outcome;
}

int32_t cmd_value_get_first(ZkEngineContext* ctx, const EngineValueRecord* r) {
  return get<int32_t>(ctx, r, 0, [](const EngineValueRecord* x) { return x->first; });
}
int32_t cmd_value_get_second(ZkEngineContext* ctx, const EngineValueRecord* r) {
  return get<int32_t>(ctx, r, 0, [](const EngineValueRecord* x) { return x->second; });
}
int32_t cmd_value_get_third(ZkEngineContext* ctx, const EngineValueRecord* r) {
  // Fails with -1, the mark for an unset offset, because 0 is a real one.
  return get<int32_t>(ctx, r, -1, [](const EngineValueRecord* x) { return x->third; });
}
uint16_t cmd_value_get_extra(ZkEngineContext* ctx, const EngineValueRecord* r) {
  return get<uint16_t>(ctx, r, kNoIndex, [](const EngineValueRecord* x) { return x->extra; });
}
uint16_t cmd_value_get_extra_alt(ZkEngineContext* ctx, const EngineValueRecord* r) {
  // Reads the same member as the plain getter, so the two always agree.
  return cmd_value_get_extra(ctx, r);
}
uint16_t cmd_value_get_fourth(ZkEngineContext* ctx, const EngineValueRecord* r) {
  return get<uint16_t>(ctx, r, 0, [](const EngineValueRecord* x) { return x->fourth; });
}
uint16_t cmd_value_get_fifth(ZkEngineContext* ctx, const EngineValueRecord* r) {
  return get<uint16_t>(ctx, r, 0, [](const EngineValueRecord* x) { return x->fifth; });
}

int32_t cmd_value_set_first(ZkEngineContext* ctx, EngineValueRecord* r, int32_t value) {
  // The comma expression stores the value and then yields ZK_OK as the outcome. The value itself
  // is not checked.
  return set(ctx, r, [&](EngineValueRecord* x) { return x->first = value, ZK_OK; });
}
int32_t cmd_value_set_second(ZkEngineContext* ctx, EngineValueRecord* r, int32_t value) {
  return set(ctx, r, [&](EngineValueRecord* x) { return x->second = value, ZK_OK; });
}
int32_t cmd_value_set_third(ZkEngineContext* ctx, EngineValueRecord* r, int32_t value) {
  return set(ctx, r, [&](EngineValueRecord* x) { return x->third = value, ZK_OK; });
}
int32_t cmd_value_set_extra(ZkEngineContext* ctx, EngineValueRecord* r, uint16_t value) {
  return set(ctx, r, [&](EngineValueRecord* x) { return x->extra = value, ZK_OK; });
}
int32_t cmd_value_set_extra_alt(ZkEngineContext* ctx, EngineValueRecord* r, uint16_t value) {
  return cmd_value_set_extra(ctx, r, value);
}
int32_t cmd_value_set_fourth(ZkEngineContext* ctx, EngineValueRecord* r, uint16_t value) {
  return set(ctx, r, [&](EngineValueRecord* x) { return x->fourth = value, ZK_OK; });
}
int32_t cmd_value_set_fifth(ZkEngineContext* ctx, EngineValueRecord* r, uint16_t value) {
  return set(ctx, r, [&](EngineValueRecord* x) { return x->fifth = value, ZK_OK; });
}

int32_t cmd_value_set_first_from_page_ref(ZkEngineContext* ctx, EngineValueRecord* r,
                                          const uint8_t* reference) {
  return set(ctx, r, [&](EngineValueRecord* x) {
    // Decoded into a local first, so a bad reference leaves the old member in place.
    int32_t id = 0;
    // The casts give both returns one type, which the lambda needs to deduce its result.
    if (!reference_id(reference, 'P', 'G', &id)) return int32_t{ZK_ERR_ARGUMENT};
    x->first = id;
    return int32_t{ZK_OK};
  });
}

int32_t cmd_value_set_second_from_anchor_ref(ZkEngineContext* ctx, EngineValueRecord* r,
                                             const uint8_t* reference) {
  return set(ctx, r, [&](EngineValueRecord* x) {
    int32_t id = 0;
    if (!reference_id(reference, 'C', 'R', &id)) return int32_t{ZK_ERR_ARGUMENT};
    x->second = id;
    return int32_t{ZK_OK};
  });
}

int32_t cmd_value_page_index(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                             int32_t* out) {
  return view_op(view, record && out, [&] { return page_index(ctx, view, record, out); });
}

int32_t cmd_value_offset_resolve(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                                 int32_t* out) {
  // A result of -1 with ZK_OK means that the value names no offset; it is not a failure.
  return view_op(view, record && out, [&] { return offset_resolve(ctx, view, record, out); });
}

int32_t cmd_value_percent_get(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                              uint16_t* out) {
  // Cleared before any check, so the caller reads 0 even if the view is refused. percent_get also
  // relies on this for a flow the item does not hold.
  if (out) *out = 0;
  return view_op(view, record && out, [&] { return percent_get(ctx, view, record, out); });
}

int32_t cmd_value_block_number_get(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                                   uint16_t* out) {
  if (out) *out = 0;
  return view_op(view, record && out, [&] { return block_number_get(ctx, view, record, out); });
}

int32_t cmd_value_compare(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* a,
                          const EngineValueRecord* b, int16_t* out) {
  // 0 also means equal, so only the return code tells a failed comparison from a match.
  if (out) *out = 0;
  return view_op(view, a && b && out, [&] { return compare(ctx, view, a, b, out); });
}

int32_t cmd_neighbour_page_kinds(ZkEngineContext* ctx, ViewerRecord* view, uint32_t* previous,
                                 uint32_t* next) {
  // Each output is cleared if present, but the work needs both.
  if (previous) *previous = 0;
  if (next) *next = 0;
  return view_op(view, previous && next, [&] { return neighbour_kinds(ctx, view, previous, next); });
}

// Reads the record as 16-bit words and gives word 1, bytes 2 and 3. The record has no type check,
// so the caller must pass one long enough.
int32_t cmd_point_first_get(ZkEngineContext*, ViewerRecord* view, const void* record, uint16_t* out) {
  return view_op(view, record && out, [&] {
    *out = static_cast<const uint16_t*>(record)[1];
    return int32_t{ZK_OK};
  });
}

// Word 2 of the same record, bytes 4 and 5, so six bytes must be readable.
int32_t cmd_point_second_get(ZkEngineContext*, ViewerRecord* view, const void* record, uint16_t* out) {
  return view_op(view, record && out, [&] {
    *out = static_cast<const uint16_t*>(record)[2];
    return int32_t{ZK_OK};
  });
}

int32_t cmd_item_direction_override(ZkEngineContext* ctx, ViewerRecord* view, uint16_t* out) {
  // 0 stands for no override, and direction_override writes only when it finds one.
  if (out) *out = 0;
  return view_op(view, out != nullptr, [&] { return direction_override(ctx, view, out); });
}
