// Page images of an image book: one request at a time through the
// resource cache (the host decodes later), neighbours kept and prefetched,
// and the shown pages drawn when all their images are there.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;
// These ranks order the claims on a cached image. bvf_imageref_raise moves a resource up but not
// down, so an image held at 3 stays there when it is later asked for as a neighbour at 2.
constexpr int16_t kShown = 3;
constexpr int16_t kNeighbour = 2;

// Returns null for a missing book or an index outside the page table, so callers may pass a
// partner of -1 and test just the result.
ImagePage* page_at(const ImageBook* book, int64_t index) {
  if (!book || !book->pages || index < 0 || index >= book->page_count) return nullptr;
  return book->pages[index];
}

// The chosen level is an index into the page's own levels. One at or past level_count gives null,
// which callers turn into an error.
ImageLevel* chosen_level(const ImagePage* page) {
  if (!page || !page->levels || page->chosen >= page->level_count) return nullptr;
  return page->levels[page->chosen];
}

// A resource record alone is not enough: the image counts as decoded once its data has a key other
// than -1 and pixels to draw.
bool decoded(const ResourceRef* r) { return r && r->data && r->data->key != -1 && r->data->pixels; }

DocumentRecord* document_of(const ImageBook* book) {
  return book && book->item ? book->item->document : nullptr;
}

// Records and sends one request of the shown images.
int32_t request(ZkEngineContext* ctx, ImageBook* book, DocumentRecord* document, int32_t page, uint8_t level) {
  // The note of what is under way is written before the load starts and stays if the load fails.
  // request_shown therefore also asks the decode queue before it believes the note.
  book->pending_active = 1;
  book->pending_page = page;
  book->pending_level = level;
  return bvf_level_request(ctx, chosen_level(page_at(book, page)), document, kShown);
}

// Whether the level's image still waits in the item's decode queue: a step
// releases the queue, and a load it cancelled never comes back.
bool still_queued(ZkEngineContext* ctx, const ImageBook* book, const ImageLevel* level) {
  if (!book->item || !level || !level->ref || !level->ref->resource) return false;
  // Stays null when the lookup finds nothing, and that is the answer tested below.
  ResourceRef* queued = nullptr;
  eng_decode_queue_lookup(ctx, &book->item->decode_queue, level->ref->resource, &queued);
  return queued != nullptr;
}

// Moves the shown pages one image closer to complete. It sends at most one request, the current
// page first and the partner once the current page is ready, so a spread with two missing images
// needs a further call after the first has arrived.
int32_t request_shown(ZkEngineContext* ctx, ImageBook* book, DocumentRecord* document) {
  ImagePage* current = page_at(book, book->current);
  ImageLevel* a = chosen_level(current);
  if (!a) return kGeneral;
  ImagePage* partner = book->partner >= 0 ? page_at(book, book->partner) : nullptr;
  ImageLevel* b = partner ? chosen_level(partner) : nullptr;
  // A partner that is set but has no usable level is an error, so half a spread is not passed off
  // as a whole one.
  if (book->partner >= 0 && !b) return kGeneral;
  int32_t a_ready = 0, b_ready = 0;
  bvf_level_ready(a, &a_ready);
  if (b) bvf_level_ready(b, &b_ready);
  // The same load is still on its way: only keep it wanted.
  if (book->pending_active) {
    // The note may come from bvf_ib_prefetch_page. If page 6 was being prefetched and the reader
    // turns to it, its queued load is raised from 2 to 3 here instead of being cancelled and sent
    // again. The level must match too, since another level of the same page is a different image.
    if (!a_ready && book->pending_page == book->current && book->pending_level == current->chosen &&
        still_queued(ctx, book, a))
      return bvf_imageref_raise(ctx, a->ref, document, kShown);
    if (b && !b_ready && book->pending_page == book->partner && book->pending_level == partner->chosen &&
        still_queued(ctx, book, b))
      return bvf_imageref_raise(ctx, b->ref, document, kShown);
  }
  // What is under way is not what is shown, so the note is dropped and the queue released before a
  // new request goes out.
  book->pending_active = 0;
  if (book->item && eng_decode_queue_release(ctx, &book->item->decode_queue) != ZK_OK) return kGeneral;
  if (a_ready) {
    if (!b || b_ready) return ZK_OK;
    return request(ctx, book, document, book->partner, partner->chosen);
  }
  return request(ctx, book, document, book->current, current->chosen);
}

// Prefetches one page and, once that is ready, the page it shares a spread with. As soon as an
// image was not ready, and so had to be requested, stop is set and the caller must ask for nothing
// more in this round.
int32_t prefetch_with_partner(ZkEngineContext* ctx, ImageBook* book, int32_t index, bool* stop) {
  int32_t ready = 0;
  if (int32_t r = bvf_ib_prefetch_page(ctx, book, index, &ready); r != ZK_OK) return r;
  if (!ready) {
    *stop = true;
    return ZK_OK;
  }
  int32_t spread = 0, partner = -1;
  if (bvf_ib_partner(book, index, &spread, &partner) != ZK_OK) return kGeneral;
  if (partner >= 0) {
    if (int32_t r = bvf_ib_prefetch_page(ctx, book, partner, &ready); r != ZK_OK) return r;
    if (!ready) *stop = true;
  }
  return ZK_OK;
}

// Works forward first, then back. With pages 4 and 5 shown it tries 6 and its partner, and turns
// to 3 only when those are already decoded. Later rounds continue from there, because a ready page
// costs just a raise.
int32_t prefetch(ZkEngineContext* ctx, ImageBook* book) {
  int32_t has_next = 0;
  if (int32_t r = bvf_ib_has_next(ctx, book, &has_next); r != ZK_OK) return r;
  bool stop = false;
  if (has_next) {
    int32_t next = (book->partner >= 0 ? book->partner : book->current) + 1;
    if (int32_t r = prefetch_with_partner(ctx, book, next, &stop); r != ZK_OK || stop) return r;
  }
  if (book->current > 0) return prefetch_with_partner(ctx, book, book->current - 1, &stop);
  return ZK_OK;
}

// A running page object is stopped while the page is drawn.
PageObject* running_object(DocumentRecord* document) {
  auto* object = static_cast<PageObject*>(document->page_object);
  return object && object->state == kPageObjectRunning ? object : nullptr;
}

}  // namespace

// Kind 5 counts as ready without any resource. The load, raise and draw functions let it pass in
// the same way, so a change to that rule has to be made in all of them.
int32_t bvf_imageref_ready(const ImageRef* ref, int32_t* out) {
  if (!ref || !out) return kGeneral;
  *out = ref->kind == 5 || decoded(ref->resource) ? 1 : 0;
  return ZK_OK;
}

int32_t bvf_imageref_raise(ZkEngineContext*, ImageRef* ref, DocumentRecord*, int16_t level) {
  if (!ref || ref->kind == 5 || !ref->resource) return ZK_OK;
  if (ref->resource->level < level) lay_resource_mark(ref->resource, level);
  return ZK_OK;
}

int32_t bvf_imageref_load(ZkEngineContext* ctx, ImageRef* ref, DocumentRecord* document, int16_t level) {
  if (!ctx || !ref || !document) return kGeneral;
  if (ref->kind == 5) return ZK_OK;
  if (!ref->resource) {
    // The resource is created on first use and kept in the reference, so later requests for the
    // same image reuse it.
    ref->resource =
        lay_imageref_create(ctx, &document->resources, ref->path, ref->kind, ref->width, ref->height, 0, 0, 0);
    if (!ref->resource) return kGeneral;
  }
  // The rank is raised before the load, so the resource already carries its claim while the load
  // runs.
  bvf_imageref_raise(ctx, ref, document, level);
  // A remembered shortage of memory is wiped so that this request starts afresh. Other status
  // values are left as they are.
  if (ref->resource->status == ZK_ERR_NO_MEMORY) ref->resource->status = 0;
  // A decode handed to the host is no failure: the image arrives with the
  // redraw after the jobs ran.
  BlendBuffer* image = lay_resource_load(ctx, ref->resource, nullptr);
  return image ? ZK_OK : kGeneral;
}

int32_t bvf_level_request(ZkEngineContext* ctx, ImageLevel* level, DocumentRecord* document, int16_t cache_level) {
  if (!level || !level->ref || !document || static_cast<int32_t>(document->content_kind) < 0) return kGeneral;
  return bvf_imageref_load(ctx, level->ref, document, cache_level);
}

int32_t bvf_level_ready(const ImageLevel* level, int32_t* out) {
  if (!level || !out) return kGeneral;
  return bvf_imageref_ready(level->ref, out);
}

int32_t bvf_ib_images_ready(ZkEngineContext*, const ImageBook* book, int32_t* out) {
  if (!book || !out) return kGeneral;
  *out = 0;
  const ImageLevel* a = chosen_level(page_at(book, book->current));
  if (!a) return kGeneral;
  int32_t ready = 0;
  // Not ready returns ZK_OK with out still 0, so callers must look at both the result and the
  // flag.
  if (int32_t r = bvf_level_ready(a, &ready); r != ZK_OK || !ready) return r;
  if (book->partner >= 0) {
    const ImageLevel* b = chosen_level(page_at(book, book->partner));
    if (!b) return kGeneral;
    if (int32_t r = bvf_level_ready(b, &ready); r != ZK_OK || !ready) return r;
  }
  *out = 1;
  return ZK_OK;
}

uint16_t bvf_page_colour(const ImagePage* page) {
  // Without a background the page gets a light grey: 0xE71C is red 28, green 56 and blue 28 in
  // 5-6-5 form.
  if (!page || !page->background) return 0xE71C;
  const uint8_t* c = page->background;
  // Packs 8-bit red, green and blue into 5, 6 and 5 bits by dropping the low bits. For 255, 128, 0
  // that gives 31, 32 and 0, which is 0xFC00.
  return static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
}

// Fills the full area of the document's current item, not just the page's image, so it has to run
// before any page is drawn.
int32_t bvf_ib_draw_background(ZkEngineContext* ctx, const ImagePage* page, DocumentRecord* document) {
  if (!ctx || !page || !document || !document->items || document->current_index < 0) return kGeneral;
  SectionItem* item = document->items[document->current_index];
  if (!item) return kGeneral;
  return eng_fill_rect565(ctx, 0, 0, item->width, item->height, bvf_page_colour(page));
}

int32_t bvf_ib_draw_page(ZkEngineContext* ctx, const ImagePage* page, const ImageBook* book,
                         DocumentRecord* document) {
  const ImageLevel* level = chosen_level(page);
  if (!ctx || !book || !book->item || !document || !level || !level->ref) return kGeneral;
  ResourceRef* resource = level->ref->resource;
  // Tested before the resource, because this kind may have none and would otherwise be reported as
  // an error.
  if (level->ref->kind == 5) return ZK_OK;
  if (!resource || !decoded(resource)) return kGeneral;
  uint32_t size = xsw_point(level->width, level->height);
  ObjImageParams params{};
  if (obj_image_params_init(&params, document, &size) != ZK_OK) return kGeneral;
  params.numerator = page->scale_num;
  params.denominator = page->scale_den;
  // The image is clipped to the item's area, while its position and scale come from the page.
  ZkRect16 clip{0, 0, book->item->width, book->item->height};
  if (obj_draw_image(ctx, resource->data, &clip, xsw_point(page->x, page->y), &params) != ZK_OK) return kGeneral;
  lay_resource_mark(resource, kShown);
  return ZK_OK;
}

// Called again as images arrive. While a shown image is missing, it requests one and draws
// nothing, so ZK_OK does not mean that the page is on screen.
int32_t bvf_ib_show(ZkEngineContext* ctx, ImageBook* book, SectionItem*) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  DocumentRecord* document = viewer ? viewer->document : nullptr;
  if (!book || !document || document_of(book) != document) return kGeneral;
  int32_t ready = 0;
  if (int32_t r = bvf_ib_images_ready(ctx, book, &ready); r != ZK_OK) return r;
  if (!ready) return request_shown(ctx, book, document);
  book->pending_active = 0;
  // With display off or painting suspended the drawing is left out, but the neighbours are still
  // prefetched.
  if ((document->display_flags & 1) && document->painting_suspended == 0) {
    PageObject* running = running_object(document);
    if (running) cmd_object_stop(ctx, running);
    ImagePage* current = page_at(book, book->current);
    int32_t r = bvf_ib_draw_background(ctx, current, document);
    if (r == ZK_OK) r = bvf_ib_draw_page(ctx, current, book, document);
    if (r == ZK_OK && book->partner >= 0) r = bvf_ib_draw_page(ctx, page_at(book, book->partner), book, document);
    // The result is checked only after this restart, so a failed draw does not leave the object
    // stopped.
    if (running) cmd_object_start(ctx, running);
    if (r != ZK_OK) return r;
  }
  return prefetch(ctx, book);
}

int32_t bvf_ib_paint_background(ZkEngineContext* ctx, ImageBook* book, SectionItem*) {
  DocumentRecord* document = document_of(book);
  ImagePage* current = page_at(book, book ? book->current : -1);
  if (!ctx || !document || !current) return kGeneral;
  PageObject* running = running_object(document);
  if (running) cmd_object_stop(ctx, running);
  int32_t r = bvf_ib_draw_background(ctx, current, document);
  if (running) cmd_object_start(ctx, running);
  return r;
}

// Raises the neighbour's claim without starting a load. The level is worked out for that page by
// bvf_level_for_page, not taken from its chosen field.
int32_t bvf_ib_keep_page(ZkEngineContext* ctx, ImageBook* book, int32_t index) {
  ImagePage* page = page_at(book, index);
  uint8_t level = 0;
  if (!page || bvf_level_for_page(book, index, &level) != ZK_OK || level >= page->level_count) return kGeneral;
  return bvf_imageref_raise(ctx, page->levels[level]->ref, document_of(book), kNeighbour);
}

// The ready flag tells how things stood before the call: 0 means a load was requested just now,
// even if it has finished by the time this returns.
int32_t bvf_ib_prefetch_page(ZkEngineContext* ctx, ImageBook* book, int32_t index, int32_t* ready) {
  ImagePage* page = page_at(book, index);
  uint8_t level = 0;
  if (!page || !ready || bvf_level_for_page(book, index, &level) != ZK_OK || level >= page->level_count)
    return kGeneral;
  ImageLevel* chosen = page->levels[level];
  if (int32_t r = bvf_level_ready(chosen, ready); r != ZK_OK) return r;
  if (*ready) return bvf_imageref_raise(ctx, chosen->ref, document_of(book), kNeighbour);
  book->pending_active = 1;
  book->pending_page = index;
  book->pending_level = level;
  return bvf_level_request(ctx, chosen, document_of(book), kNeighbour);
}

int32_t bvf_ib_has_next(ZkEngineContext*, const ImageBook* book, int32_t* out) {
  if (!book || !out || book->page_count == 0) return kGeneral;
  // The partner, when there is one, is taken as the last shown page. With 10 pages and 8 and 9
  // shown, 9 + 1 is not below 10, so nothing follows.
  int32_t last = (book->partner >= 0 ? book->partner : book->current);
  *out = last + 1 < book->page_count ? 1 : 0;
  return ZK_OK;
}
