// Page layout of an image book: singles, spreads, fit to width, zoom and
// panning. Integer arithmetic throughout, scales in per mille; a zero
// view, level or target size is refused rather than divided by.
#include <cstdlib>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;

// Sizes of 0 or less fail, which protects the divisions by view size further down.
int32_t view_of(const ImageBook* book, int32_t* w, int32_t* h) {
  if (!book || !book->item) return kGeneral;
  *w = book->item->width;
  *h = book->item->height;
  return *w > 0 && *h > 0 ? ZK_OK : kGeneral;
}

// A zoom of 150/100 becomes 1500. A zero denominator gives 0, which bvf_ib_update refuses.
int32_t zoom_of(const ImageBook* book) {
  if (book->zoom_den == 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(book->zoom_num) * 1000 / book->zoom_den);
}

// Indices outside the book give null, so callers can pass current - 1 or a partner of -1 and just
// skip the result.
ImagePage* page_at(const ImageBook* book, int64_t index) {
  if (!book || !book->pages || index < 0 || index >= book->page_count) return nullptr;
  return book->pages[index];
}

ImageLevel* level_at(const ImagePage* page, uint32_t index) {
  if (!page || !page->levels || index >= page->level_count) return nullptr;
  return page->levels[index];
}

// Where content wider than the view starts: by the last move, or by the
// binding when there was none.
int32_t wide_x(const ImageBook* book, int32_t w, int32_t width) {
  bool right = book->last_move == 1 || (book->last_move == 0 && book->direction == 1);
  // A view of 600 and a content of 900 give -300, which puts the right edges together; 0 puts the
  // left edges together.
  return right ? w - width : 0;
}

// Fits a level into a target box; writes the page's scale and shown size.
int32_t fit(ImagePage* page, const ImageLevel* level, int32_t tw, int32_t th, int32_t zoom) {
  int32_t lw = level->width, lh = level->height;
  if (lw <= 0 || lh <= 0 || tw <= 0 || th <= 0) return kGeneral;
  // The smaller of the two scales wins, so that the whole level fits. A 1000 x 1500 level in a 600
  // x 800 box gives 600 and 533, hence 533.
  uint16_t sx = static_cast<uint16_t>(static_cast<int64_t>(tw) * 1000 / lw);
  uint16_t sy = static_cast<uint16_t>(static_cast<int64_t>(th) * 1000 / lh);
  uint16_t s = sx < sy ? sx : sy;
  int32_t fw = static_cast<int32_t>(static_cast<int64_t>(s) * lw / 1000);
  int32_t fh = static_cast<int32_t>(static_cast<int64_t>(s) * lh / 1000);
  // Rounding down twice can lose a pixel: 533 * 1500 / 1000 is 799, not 800. At plain zoom the
  // limiting side is set back to the box, so the page fills it exactly.
  if (zoom == 1000) {
    if (s == sx) fw = tw;
    if (s == sy) fh = th;
  }
  int32_t num, den;
  // The scale is kept as a fraction of real lengths, which is finer than per mille. In the example
  // it is 800/1500, and the shown size becomes 533 x 800.
  if (fh == th) {
    num = th, den = lh;
  } else if (fw == tw) {
    num = tw, den = lw;
  } else if (s == sx) {
    num = fw, den = lw;
  } else {
    num = fh, den = lh;
  }
  // Both parts are stored in 16 bits, so a larger numerator is refused.
  if (den <= 0 || num <= 0 || num > 0xFFFF) return kGeneral;
  page->scale_num = static_cast<uint16_t>(num);
  page->scale_den = static_cast<uint16_t>(den);
  page->shown_width = static_cast<int16_t>(static_cast<int64_t>(lw) * num / den);
  page->shown_height = static_cast<int16_t>(static_cast<int64_t>(lh) * num / den);
  return ZK_OK;
}

// cw and ch choose the level, tw and th are the box it is fitted into; layout_half passes
// different values for the two. bvf_level_choose fails on a null level, so after its success the
// chosen one exists.
int32_t choose_and_fit(ImagePage* page, int32_t cw, int32_t ch, int32_t tw, int32_t th, int32_t zoom) {
  uint8_t chosen = 0;
  if (int32_t r = bvf_level_choose(page, cw, ch, &chosen); r != ZK_OK) return r;
  page->chosen = chosen;
  return fit(page, level_at(page, chosen), tw, th, zoom);
}

int32_t layout_single(ImageBook* book, ImagePage* page, int32_t w, int32_t h, int32_t z) {
  int32_t tw = w * z / 1000, th = h * z / 1000;
  if (int32_t r = choose_and_fit(page, tw, th, tw, th, z); r != ZK_OK) return r;
  int32_t pw = page->shown_width, ph = page->shown_height;
  // A narrower page is centred, with an odd remainder rounded up: width 533 in a view of 800
  // starts at 134. A wider one starts at the edge that wide_x picks.
  page->x = static_cast<int16_t>(pw > w ? wide_x(book, w, pw) : pw < w ? (w + 1 - pw) / 2 : 0);
  // A page higher than the view starts at its top; the rest is reached by panning.
  page->y = static_cast<int16_t>(ph < h ? (h + 1 - ph) / 2 : 0);
  return ZK_OK;
}

// Fills the width and lets the height overflow. bvf_ib_update uses it for a landscape view with
// the single-page switch on.
int32_t layout_fit_width(ImageBook* book, ImagePage* page, int32_t w, int32_t h, int32_t z) {
  const ImageLevel* first = level_at(page, 0);
  if (!first || first->width <= 0) return kGeneral;
  int32_t tw = w * z / 1000;
  // The target height comes from the proportions of level 0. For a view 1000 wide and a level of
  // 800 x 1200 the ratio is 1250 and the height 1500.
  uint16_t ratio = static_cast<uint16_t>(static_cast<int64_t>(tw) * 1000 / first->width);
  int32_t th = first->height * ratio / 1000;
  uint8_t chosen = 0;
  if (int32_t r = bvf_level_choose(page, tw, th, &chosen); r != ZK_OK) return r;
  const ImageLevel* level = level_at(page, chosen);
  int32_t num = z == 1000 ? w : tw;
  if (level->width <= 0 || num <= 0 || num > 0xFFFF) return kGeneral;
  page->chosen = chosen;
  page->scale_num = static_cast<uint16_t>(num);
  // Width alone sets the scale, and the height follows it: a chosen level of 1600 x 2400 is shown
  // as 1000 x 1500.
  page->scale_den = static_cast<uint16_t>(level->width);
  page->shown_width = static_cast<int16_t>(static_cast<int64_t>(level->width) * num / level->width);
  page->shown_height = static_cast<int16_t>(static_cast<int64_t>(level->height) * num / level->width);
  int32_t pw = page->shown_width, ph = page->shown_height;
  page->x = static_cast<int16_t>(pw > w ? wide_x(book, w, pw) : pw < w ? (w - pw) / 2 : 0);
  page->y = static_cast<int16_t>(ph < h ? (h - ph) / 2 : 0);
  return ZK_OK;
}

// Spread value 1 marks the first page of a pair and 2 the second. Direction 1 puts the second page
// on the left.
bool is_left_page(const ImageBook* book, const ImagePage* page) {
  return book->direction == 1 ? page->spread == 2 : page->spread == 1;
}

// Lays out a spread page whose mate is missing, in its own half of the view. The level is chosen
// for the whole view but fitted into the half; bvf_level_for_page makes the same choice.
int32_t layout_half(ImageBook* book, ImagePage* page, int32_t w, int32_t h, int32_t z) {
  int32_t half = (w + 1) / 2;
  if (int32_t r = choose_and_fit(page, w, h, half * z / 1000, h * z / 1000, z); r != ZK_OK) return r;
  int32_t pw = page->shown_width, ph = page->shown_height;
  int32_t x;
  if (pw > w) {
    x = wide_x(book, w, pw);
  } else if (pw < w && z == 1000) {
    // A left page ends at the middle and a right page starts there, as if the mate were present.
    // At any other zoom a page narrower than the view is centred.
    x = is_left_page(book, page) ? half - pw : half;
  } else if (pw < w) {
    x = (w - pw) / 2;
  } else {
    x = 0;
  }
  page->x = static_cast<int16_t>(x);
  page->y = static_cast<int16_t>(ph < h ? (h - ph) / 2 : 0);
  return ZK_OK;
}

int32_t layout_pair(ImageBook* book, ImagePage* current, ImagePage* partner, int32_t w, int32_t h, int32_t z) {
  ImagePage* left;
  ImagePage* right;
  if (is_left_page(book, current)) {
    left = current, right = partner;
  } else if (is_left_page(book, partner)) {
    left = partner, right = current;
  } else {
    return kGeneral;
  }
  // Half the width is rounded down here and the middle is rounded up below. In a view of 801 each
  // page gets at most 400 at plain zoom and the right one starts at 401, so it still ends inside
  // the view.
  int32_t tw = (w / 2) * z / 1000, th = h * z / 1000;
  for (ImagePage* p : {left, right})
    if (int32_t r = choose_and_fit(p, tw, th, tw, th, z); r != ZK_OK) return r;
  int32_t lw = left->shown_width, rw = right->shown_width;
  // Too wide for the view, the pair is placed as one strip. Two pages of 700 in a view of 800
  // start at -600 and 100 when the right edge comes first, otherwise at 0 and 700.
  if (w < lw + rw) {
    bool to_right = book->last_move == 1 || (book->last_move == 0 && book->direction == 1);
    if (to_right) {
      right->x = static_cast<int16_t>(w - rw);
      left->x = static_cast<int16_t>(right->x - lw);
    } else {
      left->x = 0;
      right->x = static_cast<int16_t>(lw);
    }
  } else {
    int32_t c = (w + 1) / 2;
    // The pages meet at the middle with no gap, even if their widths differ.
    left->x = static_cast<int16_t>(c - lw);
    right->x = static_cast<int16_t>(c);
  }
  for (ImagePage* p : {left, right}) p->y = static_cast<int16_t>(p->shown_height < h ? (h - p->shown_height) / 2 : 0);
  return ZK_OK;
}

// Shifts the shown pages by -d along one axis, keeping the content's
// leading edge between view - size and 0.
void shift(ImageBook* book, int32_t view, int32_t size, int32_t edge, int32_t d, bool horizontal) {
  // Content that fits is not moved, so it stays where the layout put it.
  if (size <= view || d == 0) return;
  int32_t moved = edge - d;
  // For a view of 600 and a size of 900 the edge stays between -300 and 0, which keeps blank space
  // out on both sides.
  if (moved < view - size) moved = view - size;
  if (moved > 0) moved = 0;
  int32_t by = moved - edge;
  // Both pages move by the same clamped amount, so a spread stays joined. A partner of -1 finds no
  // page and is skipped.
  for (int32_t index : {static_cast<int32_t>(book->current), book->partner}) {
    ImagePage* p = page_at(book, index);
    if (!p) continue;
    if (horizontal)
      p->x = static_cast<int16_t>(p->x + by);
    else
      p->y = static_cast<int16_t>(p->y + by);
  }
}

}  // namespace

// A square view counts as portrait. Without a view size the call fails instead of guessing.
int32_t bvf_ib_is_landscape(const ImageBook* book, int32_t* out) {
  int32_t w = 0, h = 0;
  if (!out || view_of(book, &w, &h) != ZK_OK) return kGeneral;
  *out = w > h ? 1 : 0;
  return ZK_OK;
}

// Finds the page shown beside the given one. With spread values 0, 1, 2, 1 the pages 1 and 2 are
// partners, while page 3 gives in_spread 1 and partner -1, the case for layout_half. It works for
// any index, not just the current page.
int32_t bvf_ib_partner(const ImageBook* book, int32_t index, int32_t* in_spread, int32_t* partner) {
  if (!book || !in_spread || !partner) return kGeneral;
  const ImagePage* page = page_at(book, index);
  if (!page) return kGeneral;
  *in_spread = 0;
  *partner = -1;
  int32_t landscape = 0;
  if (bvf_ib_is_landscape(book, &landscape) != ZK_OK) return kGeneral;
  // In portrait or with the single-page switch on, pages stand alone: both outputs keep their
  // defaults and the call succeeds.
  if (!landscape || book->single_page) return ZK_OK;
  *in_spread = page->spread != 0 ? 1 : 0;
  if (page->spread == 1) {
    const ImagePage* next = page_at(book, index + 1);
    if (next && next->spread == 2) *partner = index + 1;
  } else if (page->spread == 2) {
    const ImagePage* prev = page_at(book, index - 1);
    if (prev && prev->spread == 1) *partner = index - 1;
  }
  return ZK_OK;
}

// Picks the stored size that suits a target box best. Each level is rated by the smaller of its
// two ratios to the target, in per mille, so 1000 is an exact match on that side.
int32_t bvf_level_choose(const ImagePage* page, int32_t tw, int32_t th, uint8_t* out) {
  if (!page || !out || page->level_count == 0 || !page->levels || tw <= 0 || th <= 0) return kGeneral;
  int32_t best = 0;
  for (uint32_t i = 0; i < page->level_count; ++i) {
    const ImageLevel* level = page->levels[i];
    if (!level) return kGeneral;
    int32_t fx = static_cast<int32_t>(static_cast<int64_t>(level->width) * 1000 / tw);
    int32_t fy = static_cast<int32_t>(static_cast<int64_t>(level->height) * 1000 / th);
    int32_t f = fx < fy ? fx : fy;
    if (i == 0) {
      best = f;
      *out = 0;
      continue;
    }
    // A level below the target replaces a larger one, among larger ones the smallest wins, and
    // among smaller ones the closest, the later one on a tie. For ratings of 2000, 1500 and 800
    // the choice moves from level 0 to 1 to 2.
    bool take = (best > 1000 && f <= 1000) || (best > 1000 && f > 1000 && f < best) ||
                (best < 1000 && f < 1000 && std::abs(1000 - f) <= std::abs(1000 - best));
    if (take) {
      best = f;
      *out = static_cast<uint8_t>(i);
    }
  }
  return ZK_OK;
}

// Names the level a page would be drawn with, without laying it out. The cases and target sizes
// repeat those of bvf_ib_update and its layout functions; a change on one side must be made on the
// other, or the two would name different levels.
int32_t bvf_level_for_page(const ImageBook* book, int32_t index, uint8_t* out) {
  int32_t w = 0, h = 0;
  if (!out || view_of(book, &w, &h) != ZK_OK) return kGeneral;
  const ImagePage* page = page_at(book, index);
  if (!page) return kGeneral;
  int32_t z = zoom_of(book);
  int32_t landscape = 0, in_spread = 0, partner = -1;
  if (bvf_ib_is_landscape(book, &landscape) != ZK_OK || bvf_ib_partner(book, index, &in_spread, &partner) != ZK_OK)
    return kGeneral;
  if (landscape && book->single_page) {
    const ImageLevel* first = level_at(page, 0);
    if (!first || first->width <= 0) return kGeneral;
    int32_t tw = w * z / 1000;
    int32_t th = first->height * static_cast<uint16_t>(static_cast<int64_t>(tw) * 1000 / first->width) / 1000;
    return bvf_level_choose(page, tw, th, out);
  }
  if (in_spread && partner < 0) return bvf_level_choose(page, w, h, out);
  if (in_spread) return bvf_level_choose(page, (w / 2) * z / 1000, h * z / 1000, out);
  return bvf_level_choose(page, w * z / 1000, h * z / 1000, out);
}

int32_t bvf_ib_update(ZkEngineContext* ctx, ImageBook* book, int32_t show, int32_t level_check) {
  DocumentRecord* document = book && book->item ? book->item->document : nullptr;
  int32_t w = 0, h = 0;
  if (!ctx || !document || view_of(book, &w, &h) != ZK_OK) return kGeneral;
  int32_t z = zoom_of(book);
  if (z <= 0) return kGeneral;
  // The order matters: ageing first, then showing the page and keeping its neighbours, and the
  // eviction last, once the pages near the reader have been marked.
  lay_resource_age(&document->resources);
  ImagePage* page = page_at(book, book->current);
  if (!page) return kGeneral;
  int32_t landscape = 0, in_spread = 0, partner = -1;
  if (bvf_ib_is_landscape(book, &landscape) != ZK_OK ||
      bvf_ib_partner(book, book->current, &in_spread, &partner) != ZK_OK)
    return kGeneral;
  // Stored for the navigation flags, the extent and the panning, which read this field instead of
  // searching again.
  book->partner = partner;
  // Taken before the layout overwrites it; it is compared below to see whether the current page
  // changed its level.
  uint8_t before = page->chosen;
  int32_t r;
  // The switch is tested first. A spread page without a partner must be caught before the pair
  // case, which needs two pages.
  if (landscape && book->single_page) {
    r = layout_fit_width(book, page, w, h, z);
  } else if (in_spread && partner < 0) {
    r = layout_half(book, page, w, h, z);
  } else if (in_spread) {
    ImagePage* other = page_at(book, partner);
    r = other ? layout_pair(book, page, other, w, h, z) : kGeneral;
  } else {
    r = layout_single(book, page, w, h, z);
  }
  if (r != ZK_OK) return r;
  uint32_t any = 0;
  // On request, a change of level evicts resources before the page is shown.
  if (level_check && page->chosen != before &&
      lay_resource_evict_upto(ctx, &document->resources, 3, &any) != ZK_OK)
    return kGeneral;
  if (show && (r = bvf_ib_show(ctx, book, book->item)) != ZK_OK) return r;
  // Keep the neighbours on both sides.
  int32_t next = (partner > book->current ? partner : book->current) + 1;
  // At either end of the book one of these indices lies outside it and is skipped in the loop.
  int32_t prev = book->current - 1;
  for (int32_t index : {next, prev}) {
    if (!page_at(book, index)) continue;
    bvf_ib_keep_page(ctx, book, index);
    int32_t spread = 0, other = -1;
    // A neighbour in a spread brings its partner along, as a page turn would show both.
    if (bvf_ib_partner(book, index, &spread, &other) == ZK_OK && other >= 0) bvf_ib_keep_page(ctx, book, other);
  }
  if (lay_resource_evict_upto(ctx, &document->resources, 1, &any) != ZK_OK) return kGeneral;
  // The last move counts for one layout. A later zoom or resize then starts from the binding
  // direction again; after a failure above, the value stays.
  book->last_move = 0;
  return ZK_OK;
}

// Gives the box around the shown page or spread: widths are added, the height is the larger one,
// and x and y are the smallest. Pages of 533 x 800 and 500 x 780 give 1033 x 800.
int32_t bvf_ib_extent(const ImageBook* book, int32_t* width, int32_t* height, int32_t* x, int32_t* y) {
  const ImagePage* page = page_at(book, book ? book->current : -1);
  if (!page || !width || !height || !x || !y) return kGeneral;
  *width = page->shown_width;
  *height = page->shown_height;
  *x = page->x;
  *y = page->y;
  if (book->partner >= 0) {
    const ImagePage* other = page_at(book, book->partner);
    if (!other) return kGeneral;
    *width += other->shown_width;
    if (other->shown_height > *height) *height = other->shown_height;
    if (other->x < *x) *x = other->x;
    if (other->y < *y) *y = other->y;
  }
  return ZK_OK;
}

// Changes positions without drawing; callers show the book afterwards. A positive dx moves the
// content to the left and a positive dy moves it up, each axis with its own limits.
int32_t bvf_ib_pan(ZkEngineContext*, ImageBook* book, int32_t dx, int32_t dy) {
  int32_t w = 0, h = 0, cw = 0, ch = 0, x0 = 0, y0 = 0;
  if (view_of(book, &w, &h) != ZK_OK || bvf_ib_extent(book, &cw, &ch, &x0, &y0) != ZK_OK) return kGeneral;
  shift(book, w, cw, x0, dx, true);
  shift(book, h, ch, y0, dy, false);
  return ZK_OK;
}

int32_t bvf_ib_zoom(ZkEngineContext* ctx, ImageBook* book, int32_t percent, int32_t multiplier, int32_t fx,
                    int32_t fy) {
  if (!book) return kGeneral;
  // The multiplier counts in whole hundreds: 150 on 200 % stays 200 %.
  int64_t p = multiplier == 100 ? percent : static_cast<int64_t>(percent) * (multiplier / 100);
  // Together with the upper limit below, this keeps the zoom between 10 and 800 percent, which
  // also fits the 16-bit numerator.
  if (p < 10) p = 10;
  int32_t w0 = 0, h0 = 0, x0 = 0, y0 = 0;
  // The old size and position must be read before the update replaces them; they are needed to
  // find the point under the focus.
  if (int32_t r = bvf_ib_extent(book, &w0, &h0, &x0, &y0); r != ZK_OK) return r;
  if (p > 800) p = 800;
  book->zoom_num = static_cast<uint16_t>(p);
  book->zoom_den = 100;
  // Laid out without showing, so the pages are not drawn at a position that the panning below
  // still changes.
  if (int32_t r = bvf_ib_update(ctx, book, 0, 1); r != ZK_OK) return r;
  int32_t w1 = 0, h1 = 0, x1 = 0, y1 = 0;
  if (int32_t r = bvf_ib_extent(book, &w1, &h1, &x1, &y1); r != ZK_OK) return r;
  if (w0 <= 0 || h0 <= 0) return kGeneral;
  // The focus is turned into a point of the content and scaled with it. With x0 -100, fx 200 and a
  // width growing from 1000 to 2000, the point 300 becomes 600, and a pan by 400 brings it back
  // under 200.
  int32_t px = static_cast<int32_t>(static_cast<int64_t>(std::abs(x0) + fx) * w1 / w0);
  int32_t py = static_cast<int32_t>(static_cast<int64_t>(std::abs(y0) + fy) * h1 / h0);
  // In direction 1 the layout starts wide content at its right edge. This large pan is cut off at
  // 0, so the next one counts from the left edge, as px does.
  if (book->direction == 1 && bvf_ib_pan(ctx, book, -w1, -h1) != ZK_OK) return kGeneral;
  if (int32_t r = bvf_ib_pan(ctx, book, px - fx, py - fy); r != ZK_OK) return r;
  return bvf_ib_show(ctx, book, book->item);
}

// ---------------------------------------------------------------- document level

ImageBook* bvf_ib_of(DocumentRecord* document) {
  if (!document || document->current_index < 0 || document->current_index >= document->item_count ||
      !document->items)
    return nullptr;
  SectionItem* item = document->items[document->current_index];
  return item ? static_cast<ImageBook*>(item->bvf_record) : nullptr;
}

int32_t bvf_ib_set_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !book->item || !rect) return kGeneral;
  SectionItem* item = book->item;
  // The rectangle is stored before it is tested: a size of 0 is kept in the item, and
  // bvf_ib_update then returns the failure.
  item->x = rect->x;
  item->y = rect->y;
  item->width = rect->width;
  item->height = rect->height;
  item->page_width = rect->width;
  item->page_height = rect->height;
  // The drawing maps through the item's size for the document's mode.
  if (document->writing_mode <= 9) {
    // Widths are held at the mode's index and heights ten places later, so mode 1 uses 1 and 11.
    // Modes above 9 would reach into the other half and are left out.
    item->page_sizes[document->writing_mode] = rect->width;
    item->page_sizes[10 + document->writing_mode] = rect->height;
  }
  item->area[0] = 0;
  item->area[1] = 0;
  item->area[2] = rect->width;
  item->area[3] = rect->height;
  // Lays out for the new size, with the level check on, and draws at once.
  return bvf_ib_update(ctx, book, 1, 1);
}

int32_t bvf_ib_reset_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect,
                          const ReqViewSettings* settings) {
  ImageBook* book = bvf_ib_of(document);
  if (!book) return kGeneral;
  // Zoom returns to 100 percent, while the current page stays. Without settings the single-page
  // switch also keeps its value.
  book->zoom_num = 100;
  book->zoom_den = 100;
  if (settings) book->single_page = bvf_settings_single_page(settings);
  return bvf_ib_set_view(ctx, document, rect);
}

int32_t bvf_ib_drag(ZkEngineContext* ctx, DocumentRecord* document, int32_t dx, int32_t dy) {
  ImageBook* book = bvf_ib_of(document);
  if (!book) return kGeneral;
  if (int32_t r = bvf_ib_pan(ctx, book, dx, dy); r != ZK_OK) return r;
  // The new position is kept even if images are missing. Nothing is drawn then and the call still
  // succeeds, so a later drawing shows the moved page.
  int32_t ready = 0;
  if (int32_t r = bvf_ib_images_ready(ctx, book, &ready); r != ZK_OK) return r;
  return ready ? bvf_ib_show(ctx, book, book->item) : ZK_OK;
}

int32_t bvf_ib_set_zoom(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, int32_t multiplier,
                        int32_t fx, int32_t fy) {
  ImageBook* book = bvf_ib_of(document);
  return book ? bvf_ib_zoom(ctx, book, percent, multiplier, fx, fy) : kGeneral;
}

// The host's update draws only what is ready; the redraw after decoding
// (bvf_db_redraw) is the one that asks for missing images.
int32_t bvf_ib_refresh(ZkEngineContext* ctx, DocumentRecord* document) {
  ImageBook* book = bvf_ib_of(document);
  if (!book) return kGeneral;
  int32_t ready = 0;
  // Missing images are not an error: the call ends with ZK_OK and leaves the view as it was.
  if (int32_t r = bvf_ib_images_ready(ctx, book, &ready); r != ZK_OK) return r;
  return ready ? bvf_ib_show(ctx, book, book->item) : ZK_OK;
}

int32_t bvf_settings_single_page(const ReqViewSettings* settings) {
  // The switch counts only when its flag bit is set. Settings without that bit give 0, so
  // bvf_ib_open and bvf_ib_reset_view then turn single pages off, whereas null settings leave the
  // book's value alone.
  return settings && (settings->flags & 0x8000000u) ? settings->switch_8000000 : 0;
}
