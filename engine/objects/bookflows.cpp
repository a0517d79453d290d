// The binary book's page objects as the base's flow records: the record
// made for a page entry, and the block loaders and releases the base calls,
// read through the page object's flow.
#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

namespace {

ObjFlow* book_flow_of(const ZkFlowRecord* f, uint16_t k) {
  if (!f || !f->book_flow || !f->blocks || k < 1 || k > f->block_count) return nullptr;
  return f->book_flow;
}

// Base positions are signed 32-bit: a block past them is refused.
bool fits_position(uint64_t end) { return end <= INT32_MAX; }

// The operation kind of a flow record type; 0 for none.
uint8_t op_kind_of(uint16_t record_type) {
  switch (record_type) {
    case 784:
    case 793:
      return 1;
    case 789:
      return 2;
    case 791:
      return 8;
    default:
      return 0;
  }
}

// The flow's text: the text file up to the end of its last block, so that a
// block's start and length index it as they index the file.
int load_text(ZkEngineContext* ctx, ZkFlowRecord* f, ObjFlow* of) {
  DocumentRecord* d = document_of(ctx);
  ObjFileRecord* text = nullptr;
  if (!d || !of->text_file ||
      obj_file_find_or_open(ctx, &d->book_files, of->text_file, static_cast<int32_t>(d->book_file), &text) != ZK_OK)
    return kBad;
  const uint64_t length = uint64_t(of->end_value) + 1;
  if (length > text->size || !fits_position(length)) return kBad;
  auto* bytes = pool_array<uint8_t>(ctx, length);
  if (!bytes) return ZK_ERR_NO_MEMORY;
  if (obj_file_read(ctx, text, 0, static_cast<uint32_t>(length), bytes) != ZK_OK) {
    eng_pool_free(pool_of(ctx), bytes);
    return kBad;
  }
  f->bytes = bytes;
  f->bytes_length = static_cast<uint32_t>(length);
  return ZK_OK;
}

// The block arrays of a text flow; inline blocks are all known at once.
int make_blocks(ZkEngineContext* ctx, ZkFlowRecord* f, ObjFlow* of) {
  const uint16_t n = of->block_count;
  if (n == 0) return ZK_OK;
  f->blocks = pool_array<BlockRecord*>(ctx, n);
  f->block_ends = pool_array<int32_t>(ctx, n);
  of->base_blocks = pool_array<BlockRecord>(ctx, n);
  if (!f->blocks || !f->block_ends || !of->base_blocks) return ZK_ERR_NO_MEMORY;
  for (uint16_t i = 0; i < n; ++i) new (&of->base_blocks[i]) BlockRecord{};
  f->block_count = n;
  f->flow_kind = of->structure;
  if (int r = load_text(ctx, f, of); r != ZK_OK) return r;
  for (uint16_t k = 1; of->structure == 785 && k <= n; ++k)
    if (int r = obj_flow_block_load(ctx, f, k); r != ZK_OK) return r;
  return ZK_OK;
}

// The record takes the page object read for entry as its body.
int attach(ZkEngineContext* ctx, const ObjPageEntry& entry, ZkFlowRecord* f, ObjFlow* of, uint8_t op) {
  f->header.op_kind = op;
  f->header.body = of;
  f->book_flow = of;
  int r = ZK_OK;
  if (of->record_type == 784) r = make_blocks(ctx, f, of);
  // An image-object flow's pages are the entries of its offset table.
  if (of->record_type == 791) {
    if (of->frames.count > UINT16_MAX) r = kBad;
    f->img_page_count = static_cast<uint16_t>(of->frames.count);
    f->img_page_id = entry.id;
  }
  return r;
}

void drop(ZkEngineContext* ctx, ZkFlowRecord* f, ObjFlow* of) {
  if (f) {
    ZkMemPool* p = pool_of(ctx);
    eng_pool_free(p, f->blocks);
    eng_pool_free(p, f->block_ends);
    eng_pool_free(p, f->bytes);
    eng_pool_free(p, f);
  }
  obj_flow_clear(ctx, of);
  eng_pool_free(pool_of(ctx), of);
}

}  // namespace

int obj_page_object_create(ZkEngineContext* ctx, SectionItem* item, uint32_t page, ZkContentHeader** out) {
  if (!ctx || !ctx->globals || !item || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  ObjPageTable* table = item->page_table;
  if (!table || page >= table->count) return ZK_ERR_GENERAL;
  auto* of = pool_array<ObjFlow>(ctx, 1);
  if (!of) return ZK_ERR_NO_MEMORY;
  int r = obj_read_page_object(ctx, &table->entries[page], of);
  const uint8_t op = r == ZK_OK ? op_kind_of(of->record_type) : 0;
  if (r == ZK_OK && op == 0) r = kBad;
  ZkFlowRecord* f = r == ZK_OK ? eng_flow_alloc(ctx) : nullptr;
  if (r == ZK_OK && !f) r = ZK_ERR_NO_MEMORY;
  if (f) {
    eng_flow_init(f);
    f->header.owner = item;
    r = attach(ctx, table->entries[page], f, of, op);
  }
  if (r != ZK_OK) {
    drop(ctx, f, of);
    return r;
  }
  *out = &f->header;
  return ZK_OK;
}

// A released flow of a binary book keeps its entry; its page object is read
// again into the same record, so that those who hold it keep a valid one.
int eng_part_ensure_header(ZkEngineContext* ctx, ZkContentHeader* part) {
  if (!ctx || !ctx->globals || !part) return ZK_ERR_GENERAL;
  if (part->body) return ZK_OK;
  DocumentRecord* d = document_of(ctx);
  SectionItem* item = d && d->content_kind == 1 ? eng_current_item(ctx) : nullptr;
  uint32_t page = 0;
  if (!item || !item->page_table || !(part->kind_flags & 1) ||
      doc_flow_entry_index(ctx, item, part, &page) != ZK_OK)
    return ZK_OK;
  ObjPageTable* table = item->page_table;
  if (page >= table->count) return ZK_ERR_GENERAL;
  auto* of = pool_array<ObjFlow>(ctx, 1);
  if (!of) return ZK_ERR_NO_MEMORY;
  int r = obj_read_page_object(ctx, &table->entries[page], of);
  const uint8_t op = r == ZK_OK ? op_kind_of(of->record_type) : 0;
  if (r == ZK_OK && op == 0) r = kBad;
  auto* f = reinterpret_cast<ZkFlowRecord*>(part);
  if (r == ZK_OK) r = attach(ctx, table->entries[page], f, of, op);
  if (r != ZK_OK) {
    ZkMemPool* p = pool_of(ctx);
    eng_pool_free(p, f->blocks);
    eng_pool_free(p, f->block_ends);
    eng_pool_free(p, f->bytes);
    f->blocks = nullptr;
    f->block_ends = nullptr;
    f->bytes = nullptr;
    f->bytes_length = 0;
    f->block_count = 0;
    f->img_page_count = 0;
    f->header.body = nullptr;
    f->book_flow = nullptr;
    obj_flow_clear(ctx, of);
    eng_pool_free(p, of);
  }
  return r;
}

int obj_flow_block_load(ZkEngineContext* ctx, ZkFlowRecord* f, uint16_t k) {
  ObjFlow* of = book_flow_of(f, k);
  if (!ctx || !of || !of->base_blocks) return ZK_ERR_GENERAL;
  if (f->blocks[k - 1]) return ZK_OK;
  int r = of->structure == 786   ? obj_block_read9(ctx, of, k)
          : of->structure == 792 ? obj_block_read12(ctx, of, k)
          : of->blocks[k]        ? ZK_OK
                                 : ZK_ERR_GENERAL;
  if (r != ZK_OK) return r;
  const ObjBlock* from = of->blocks[k];
  const uint64_t end = uint64_t(from->start) + from->length;
  if (!fits_position(end)) return kBad;
  BlockRecord* b = &of->base_blocks[k - 1];
  *b = BlockRecord{};
  b->start = static_cast<int32_t>(from->start);
  b->length = static_cast<int32_t>(from->length);
  // The book's block flags are the base's: 0x04 / 0x02 start and end a
  // page group, 0x20 / 0x10 step back and on, 0x80 / 0x40 page back and on.
  b->flags = from->flags;
  f->blocks[k - 1] = b;
  if (f->block_ends) f->block_ends[k - 1] = static_cast<int32_t>(end);
  return ZK_OK;
}

int obj_flow_position_load(ZkEngineContext* ctx, ZkFlowRecord* f, uint16_t k) {
  ObjFlow* of = book_flow_of(f, k);
  if (!ctx || !of || !f->block_ends) return ZK_ERR_GENERAL;
  uint32_t next = 0;
  int r = ZK_OK;
  if (of->structure == 786) r = obj_block_starts_load9(ctx, of, static_cast<uint16_t>(k + 1), &next);
  else if (of->structure == 792) r = obj_block_starts_load12(ctx, of, static_cast<uint16_t>(k + 1), &next);
  else if (of->starts && of->start_known[k + 1]) next = of->starts[k + 1];
  else r = ZK_ERR_GENERAL;
  if (r != ZK_OK) return r;
  if (!fits_position(next)) return kBad;
  f->block_ends[k - 1] = static_cast<int32_t>(next);
  return ZK_OK;
}

int obj_block_reinit(ZkEngineContext*, BlockRecord* block) {
  if (!block) return ZK_ERR_GENERAL;
  block->loaded = 0;
  return ZK_OK;
}

// The record itself belongs to the book flow (or to whoever made it); its
// composed lines are the composition state's.
int obj_block_release(ZkEngineContext*, BlockRecord* block) { return block ? ZK_OK : ZK_ERR_GENERAL; }

int obj_file_record_close(ZkEngineContext* ctx, void* file) {
  return obj_file_release(ctx, static_cast<ObjFileRecord*>(file));
}

// A fixed-layout region holds nothing of its own beyond its table entry.
int obj_region_release(ZkEngineContext*, ZkLayoutRegion* region) { return region ? ZK_OK : ZK_ERR_GENERAL; }

// The binary format carries no line attributes.
uint16_t obj_line_attribute(ZkEngineContext*, DocumentRecord*, int32_t) { return 0; }

int obj_region_style_setup(ZkEngineContext* ctx, const RegionTable* table, StyleState* style,
                           DocumentRecord* document, int32_t, int32_t, int32_t* second) {
  if (!ctx || !table || !style || !document || !second) return ZK_ERR_GENERAL;
  uint32_t texts = 0;
  if (obj_region_table_text_count(table, &texts) != ZK_OK) return ZK_ERR_GENERAL;
  *second = static_cast<int32_t>(texts);
  for (uint32_t i = 0; i < table->records.count; ++i) {
    auto* r = static_cast<const RegionRecord*>(table->records.items[i]);
    if (!r || r->kind != 1) continue;
    const bool horizontal = (document->writing_mode & 1) != 0;
    const int32_t extent = horizontal ? int32_t{r->box[2]} - r->box[0] + 1 : int32_t{r->box[3]} - r->box[1] + 1;
    style->measure = static_cast<int16_t>(std::clamp<int32_t>(extent, 0, INT16_MAX));
    break;
  }
  return ZK_OK;
}
