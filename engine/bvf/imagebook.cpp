// Image-book content of a view: opening, page steps, jumps, progress,
// positions and the navigation flags.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;

ImageBook* book_of(ViewerRecord* viewer) { return viewer ? bvf_ib_of(viewer->document) : nullptr; }

// Sets the page, lays out and shows, and refreshes the view record.
int32_t go(ZkEngineContext* ctx, ViewerRecord* viewer, ImageBook* book, int32_t page) {
  // The page must be set before the update, which lays out whatever book->current names and works
  // out its partner afresh. Until then book->partner still describes the page before.
  if (int32_t r = bvf_ib_set_page(book, page); r != ZK_OK) return r;
  if (int32_t r = bvf_ib_update(ctx, book, 1, 0); r != ZK_OK) return r;
  return cmd_view_refresh_item(ctx, viewer, 0);
}

int32_t add_contents(ZkEngineContext* ctx, DocumentRecord* document, const ViewList* list) {
  for (uint32_t i = 0; i < list->content_count; ++i) {
    const ContentListRecord* c = list->contents ? list->contents[i] : nullptr;
    if (!c) return kGeneral;
    // Page texts count from 1 and the book from 0, so "12" gives 11. A text that yields 0 or less
    // ends the whole call.
    int32_t page = eng_atoi(c->page_text) - 1;
    if (page < 0) return kGeneral;
    Entry16* entry = lay_entry16_alloc(ctx);
    if (!entry) return kGeneral;
    entry->data = bvf_strdup(ctx, c->title ? c->title : "");
    // The tag sits in the upper 32 bits and the page index in the lower 32.
    entry->value = (static_cast<uint64_t>(kBimgTag) << 32) | static_cast<uint32_t>(page);
    // An entry the document did not accept is still owned here and must be freed. Entries added in
    // earlier rounds stay with the document.
    if (!entry->data || lay_doc_add_entry16(ctx, document, entry) != ZK_OK) {
      lay_entry16_free(ctx, entry);
      return kGeneral;
    }
  }
  return ZK_OK;
}

}  // namespace

// Moves to a page, or to the lower page of its spread: if pages 4 and 5 form a spread, asking for
// 5 sets 4. Nothing is laid out or drawn here.
int32_t bvf_ib_set_page(ImageBook* book, int32_t index) {
  if (!book || index < 0 || index >= book->page_count) return kGeneral;
  int32_t spread = 0, partner = -1;
  // The partner lookup fails while the view has no size. The page is then taken as it stands,
  // which lets a start position be set before the first layout.
  if (bvf_ib_partner(book, index, &spread, &partner) != ZK_OK) partner = -1;
  book->current = static_cast<uint16_t>(partner >= 0 && partner < index ? partner : index);
  return ZK_OK;
}

int32_t bvf_ib_current(const ImageBook* book, int32_t* out) {
  // The range test also refuses a book without pages, where current is 0 but names nothing.
  if (!book || !out || book->current >= book->page_count) return kGeneral;
  *out = book->current;
  return ZK_OK;
}

// A missing position, one with another tag, or a page outside the book all give page 0 with ZK_OK;
// only a null book or out is an error.
int32_t bvf_ib_page_of_position(ZkEngineContext*, const ImageBook* book, const EngineValueRecord* position,
                                int32_t* out) {
  if (!book || !out) return kGeneral;
  *out = 0;
  if (!position || static_cast<uint32_t>(position->first) != kBimgTag) return ZK_OK;
  // The third field holds the page unless it is -1, in which case the second field does.
  int32_t page = position->third == -1 ? position->second : position->third;
  if (page >= 0 && page < book->page_count) *out = page;
  return ZK_OK;
}

int32_t bvf_ib_goto_position(ZkEngineContext* ctx, ImageBook* book, const EngineValueRecord* position) {
  int32_t page = 0;
  if (int32_t r = bvf_ib_page_of_position(ctx, book, position, &page); r != ZK_OK) return r;
  return bvf_ib_set_page(book, page);
}

int32_t bvf_ib_nav_flags(ZkEngineContext*, ViewerRecord* viewer, uint16_t* out) {
  ImageBook* book = book_of(viewer);
  if (!book || !out || book->current >= book->page_count) return kGeneral;
  bool prev = book->current > 0;
  // In a spread the step forward counts from the partner: with pages 4 and 5 shown in a six-page
  // book, last is 5 and there is no next.
  int32_t last = book->partner >= 0 ? book->partner : book->current;
  bool next = last + 1 < book->page_count;
  uint16_t flags = 0;
  // Backward and forward bits are raised in groups, 0x45 and 0x8A, so the step functions can test
  // two of them at once.
  if (prev) flags |= 0x01 | 0x04 | 0x40;
  if (next) flags |= 0x02 | 0x08 | 0x80;
  // The last two bits change sides with the direction. On page 0 of a longer book, direction 1
  // gives 0x18A and any other direction 0x28A.
  bool rtl = book->direction == 1;
  if (rtl ? next : prev) flags |= 0x100;
  if (rtl ? prev : next) flags |= 0x200;
  *out = flags;
  return ZK_OK;
}

int32_t bvf_ib_prev(ZkEngineContext* ctx, ViewerRecord* viewer) {
  ImageBook* book = book_of(viewer);
  uint16_t flags = 0;
  if (int32_t r = bvf_ib_nav_flags(ctx, viewer, &flags); r != ZK_OK) return r;
  // At the first page this is not an error: the call returns ZK_OK and changes nothing.
  if ((flags & 0x05) != 0x05) return ZK_OK;
  // Tells the layout which edge of a page wider than the view to show first; 1 means the right
  // edge. It must be set before go, because bvf_ib_update reads it and then clears it.
  book->last_move = book->direction == 1 ? 2 : 1;
  // One page back is enough for a spread too, since bvf_ib_set_page moves on to its lower page.
  return go(ctx, viewer, book, book->current - 1);
}

int32_t bvf_ib_next(ZkEngineContext* ctx, ViewerRecord* viewer) {
  ImageBook* book = book_of(viewer);
  uint16_t flags = 0;
  if (int32_t r = bvf_ib_nav_flags(ctx, viewer, &flags); r != ZK_OK) return r;
  if ((flags & 0x0A) != 0x0A) return ZK_OK;
  book->last_move = book->direction == 1 ? 1 : 2;
  // Steps past the partner, or the same spread would be shown again.
  return go(ctx, viewer, book, (book->partner >= 0 ? book->partner : book->current) + 1);
}

int32_t bvf_ib_first(ZkEngineContext* ctx, ViewerRecord* viewer) {
  ImageBook* book = book_of(viewer);
  // An empty book is refused by bvf_ib_set_page, as index 0 is already outside it.
  return book ? go(ctx, viewer, book, 0) : kGeneral;
}

int32_t bvf_ib_last(ZkEngineContext* ctx, ViewerRecord* viewer) {
  ImageBook* book = book_of(viewer);
  if (!book || book->page_count == 0) return kGeneral;
  return go(ctx, viewer, book, book->page_count - 1);
}

int32_t bvf_ib_jump_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t percent) {
  ImageBook* book = book_of(viewer);
  if (!book || book->page_count == 0) return kGeneral;
  // The division rounds down: 50 percent of 9 pages is index 4. Values outside 0 to 100 go to the
  // first or last page.
  int32_t page = percent <= 0 ? 0 : percent >= 100 ? book->page_count - 1 : book->page_count * percent / 100;
  return go(ctx, viewer, book, page);
}

// Page 0 gives 0, even in a book of one page, and a page or spread that reaches the end gives 100.
// Between them the page counts as read: index 4 of 10 gives 50. It needs a view with a size,
// because the partner lookup does.
int32_t bvf_ib_progress_of(ZkEngineContext*, DocumentRecord* document, int32_t page, int32_t* out) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !out || page < 0 || page >= book->page_count) return kGeneral;
  int32_t n = book->page_count;
  int32_t spread = 0, partner = -1;
  if (bvf_ib_partner(book, page, &spread, &partner) != ZK_OK) return kGeneral;
  if (page == 0)
    *out = 0;
  else if (page == n - 1 || partner == n - 1)
    *out = 100;
  else
    *out = (page * 100 + 100) / n;
  return ZK_OK;
}

int32_t bvf_ib_progress(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out) {
  ImageBook* book = bvf_ib_of(document);
  return book ? bvf_ib_progress_of(ctx, document, book->current, out) : kGeneral;
}

int32_t bvf_ib_progress_at(ZkEngineContext* ctx, DocumentRecord* document, const EngineValueRecord* position,
                           int32_t* out) {
  int32_t page = 0;
  if (int32_t r = bvf_ib_page_of_position(ctx, bvf_ib_of(document), position, &page); r != ZK_OK) return r;
  return bvf_ib_progress_of(ctx, document, page, out);
}

// Start and end carry the tag and the page in the third field, where bvf_ib_page_of_position looks
// first. The second field is left as the caller had it. For a single page both ends are equal.
int32_t bvf_ib_make_range(ZkEngineContext*, DocumentRecord* document, EngineValueRecord* start,
                          EngineValueRecord* end) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !start || !end) return kGeneral;
  start->first = end->first = static_cast<int32_t>(kBimgTag);
  start->third = book->current;
  end->third = book->partner >= 0 ? book->partner : book->current;
  return ZK_OK;
}

int32_t bvf_ib_get_position(ZkEngineContext*, DocumentRecord* document, ImagePosition* out) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !out) return kGeneral;
  out->page = book->current;
  out->tag = kBimgTag;
  return ZK_OK;
}

int32_t bvf_ib_single_page_switch(DocumentRecord* document, int32_t* out) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !out) return kGeneral;
  *out = book->single_page;
  return ZK_OK;
}

int32_t bvf_ib_dir_is_ltr(DocumentRecord* document, int32_t* out) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !out) return kGeneral;
  *out = book->direction == 1 ? 0 : 1;
  return ZK_OK;
}

// The zoom is a fraction, so 150 percent set through bvf_ib_zoom comes back as 150 and 100.
int32_t bvf_ib_get_zoom(DocumentRecord* document, uint16_t* numerator, uint16_t* denominator) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !numerator || !denominator) return kGeneral;
  *numerator = book->zoom_num;
  *denominator = book->zoom_den;
  return ZK_OK;
}

// Two bits are constant, bit 0 tells that the document's state is above 0 and bit 25 that the view
// is wider than high. A landscape view with a positive state gives 0x2000031.
int32_t bvf_ib_state_flags(DocumentRecord* document, uint32_t* out) {
  ImageBook* book = bvf_ib_of(document);
  int32_t landscape = 0;
  if (!book || !out || bvf_ib_is_landscape(book, &landscape) != ZK_OK) return kGeneral;
  *out = 0x30 | (document->state > 0 ? 1u : 0u) | (landscape ? 1u << 25 : 0u);
  return ZK_OK;
}

int32_t bvf_ib_open(ZkEngineContext* ctx, ViewerRecord* viewer, const ReqRect* rect,
                    const ReqViewSettings* settings, const EngineValueRecord* start) {
  DocumentRecord* document = viewer ? viewer->document : nullptr;
  if (!ctx || !document || !rect || !document->items || document->current_index < 0 ||
      document->current_index >= document->item_count)
    return kGeneral;
  SectionItem* item = document->items[document->current_index];
  DbDocumentState* state = document->db_state;
  ViewRecord* first = nullptr;
  if (!item || !state || bvf_viewlist_first(ctx, state->view_list, &first) != ZK_OK) return kGeneral;
  // Pages are drawn unturned: the horizontal form of the mode.
  document->writing_mode = static_cast<uint16_t>(document->writing_mode | 1);
  if (int32_t r = add_contents(ctx, document, state->view_list); r != ZK_OK) return r;
  // The general item code expects a flow on the item.
  if (!item->flow) {
    ZkFlowRecord* flow = eng_flow_alloc(ctx);
    if (!flow) return ZK_ERR_NO_MEMORY;
    eng_flow_init(flow);
    item->flow = flow;
  }
  ImageBook* book = nullptr;
  // The new book is loaded before the old one is freed, so a failed load leaves the item with the
  // book it had.
  if (bvf_pageset_load(ctx, document, first, &book) != ZK_OK || !book) return kGeneral;
  if (item->bvf_record) bvf_pageset_free(ctx, static_cast<ImageBook*>(item->bvf_record));
  item->bvf_record = book;
  // The layout takes the view's size from this item, and bvf_ib_update finds the document through
  // it; both refuse a book without one.
  book->item = item;
  // Start page and single-page switch are set before bvf_ib_set_view, so its first layout and
  // drawing already use them.
  if (start && bvf_ib_goto_position(ctx, book, start) != ZK_OK) return kGeneral;
  if (settings) book->single_page = bvf_settings_single_page(settings);
  if (int32_t r = bvf_ib_set_view(ctx, document, rect); r != ZK_OK) return r;
  if (int32_t r = bvf_ib_paint_background(ctx, book, item); r != ZK_OK) return r;
  return cmd_view_refresh_item(ctx, viewer, 0);
}

