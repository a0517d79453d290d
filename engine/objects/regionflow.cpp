// Region flows: a text flow whose page is divided into regions listed in a
// region record that the flow locates.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

// Turns the region record of a text flow into a table of region boxes and offers that table to the
// viewer. obj_read_region_flow reads the flow record and follows the location in it to
// obj_read_region_set, which fills a RegionSet and hands it to the flow. obj_regions_build makes a
// RegionTable from that set, so reading has to come first, and obj_regions_finish passes the table
// to the viewer's callback. A new set is cleared before use, because obj_region_set_free releases
// whatever its pointers hold.
RegionSet* obj_region_set_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* set = static_cast<RegionSet*>(eng_pool_alloc(pool_of(ctx), sizeof(RegionSet)));
  if (!set) no_memory(ctx);
  return set;
}

// Overwrites the pointers without freeing what they point to, so it suits a fresh set; a filled
// one would lose its arrays.
int obj_region_set_clear(ZkEngineContext*, RegionSet* set) {
  if (!set) return ZK_ERR_GENERAL;
  *set = RegionSet{};
  return ZK_OK;
}

// The set goes last because the addresses of its arrays are read from it. A set that was only
// partly filled may come here too, as long as it was cleared before its first array was allocated.
void obj_region_set_free(ZkEngineContext* ctx, RegionSet* set) {
  if (!ctx || !set) return;
  eng_pool_free(pool_of(ctx), set->source_name);
  eng_pool_free(pool_of(ctx), set->sizes);
  eng_pool_free(pool_of(ctx), set->kinds);
  eng_pool_free(pool_of(ctx), set->values);
  eng_pool_free(pool_of(ctx), set);
}

int obj_read_region_set(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* flow) {
  if (!ctx || !ctx->globals || !c || !c->file || !flow || !c->file->name) return ZK_ERR_GENERAL;
  uint64_t end = 0;
  if (record_open(ctx, c, 1104, &end) != ZK_OK) return kBad;
  RegionSet* set = obj_region_set_alloc(ctx);
  if (!set) return ZK_ERR_NO_MEMORY;
  obj_region_set_clear(ctx, set);
  set->owner = flow;
  uint32_t n = eng_strlen(c->file->name);
  set->source_name = pool_array<char>(ctx, uint64_t(n) + 1);
  uint8_t count = 0;
  int r = set->source_name ? ZK_OK : ZK_ERR_NO_MEMORY;
  if (r == ZK_OK) {
    eng_memcpy(set->source_name, c->file->name, n);
    // The count is checked against the record's end before the arrays are allocated. A region
    // takes 9 bytes (width 2, height 2, kind 1, value 4), so a count of 10 needs 90 bytes.
    if (obj_read_bytes(ctx, c, 4, nullptr) != ZK_OK || obj_skip_record(ctx, c) != ZK_OK ||
        obj_read_u8(ctx, c, &count) != ZK_OK || !fits(c, end, count, 2 + 2 + 1 + 4))
      r = kBad;
  }
  if (r == ZK_OK) {
    set->values = pool_array<uint32_t>(ctx, count);
    set->kinds = pool_array<uint8_t>(ctx, count);
    set->sizes = pool_array<int16_t>(ctx, uint64_t(count) * 2);
    if (!set->values || !set->kinds || !set->sizes) r = ZK_ERR_NO_MEMORY;
  }
  for (uint32_t i = 0; r == ZK_OK && i < count; ++i) {
    uint16_t w = 0;
    uint16_t h = 0;
    // Sizes are read unsigned but kept signed: 0x8000 turns into -32768 and is refused, as is 0.
    // Accepted sizes run from 1 to 32767, so obj_regions_build can take 1 off without going below
    // 0.
    if (obj_read_u16(ctx, c, &w) != ZK_OK || obj_read_u16(ctx, c, &h) != ZK_OK ||
        static_cast<int16_t>(w) <= 0 || static_cast<int16_t>(h) <= 0 || obj_read_u8(ctx, c, &set->kinds[i]) != ZK_OK ||
        obj_read_u32(ctx, c, &set->values[i]) != ZK_OK)
      r = kBad;
    // Width and height lie side by side: region 3 has them at 6 and 7.
    set->sizes[2 * i] = static_cast<int16_t>(w);
    set->sizes[2 * i + 1] = static_cast<int16_t>(h);
  }
  set->count = count;
  // A set the flow does not take would belong to nothing: it goes at once.
  if (r != ZK_OK || !(flow->display_flags & 0x01)) {
    obj_region_set_free(ctx, set);
    // A set that is not taken is no error by itself: the record is still closed and that result
    // returned.
    return r == ZK_OK ? record_close(c, end) : r;
  }
  // The flow owns its set, so an earlier one is released before the pointer is replaced.
  obj_region_set_free(ctx, flow->regions);
  flow->regions = set;
  flow->flags |= 0x01;
  return record_close(c, end);
}

// Fills the flow from its 793 record and the region record it points to. A failure on the way,
// lack of memory included, comes back as kBad and can leave the flow partly filled.
int obj_read_region_flow(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* flow) {
  if (!ctx || !ctx->globals || !c || !c->file || !flow) return kBad;
  DocumentRecord* d = document_of(ctx);
  uint64_t end = 0;
  ObjCursor regions{};
  if (!d || record_open(ctx, c, 793, &end) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      read_name(ctx, c, &flow->text_file) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_read_location(ctx, c, &d->book_files, &regions) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_skip_record(ctx, c) != ZK_OK || obj_read_type64(ctx, c, flow) != ZK_OK ||
      obj_read_flow_blocks(ctx, c, flow) != ZK_OK)
    return kBad;
  flow->record_type = 793;
  // The regions are read through a cursor of their own, so c stays inside the flow record
  // meanwhile.
  if (obj_read_region_set(ctx, &regions, flow) != ZK_OK) return kBad;
  c->offset = static_cast<uint32_t>(end);
  return ZK_OK;
}

// Walks the same fields as obj_read_region_flow but steps over them to reach the page block
// counts: the name and the location are skipped as block and offset, the type 64 part as a record.
// A change to the field order in one must be made in the other.
int obj_region_flow_blocks(ZkEngineContext* ctx, ObjCursor* c, const ObjPageEntry*, uint32_t* lengths,
                           uint32_t* count) {
  if (!ctx || !c || !c->file || !lengths || !count) return kBad;
  uint64_t end = 0;
  if (record_open(ctx, c, 793, &end) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_skip_block16_and_offset(ctx, c) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_skip_block16_and_offset(ctx, c) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_skip_record(ctx, c) != ZK_OK || obj_skip_record(ctx, c) != ZK_OK)
    return kBad;
  return obj_read_page_block_counts(ctx, c, 0, lengths, count) == ZK_OK ? ZK_OK : kBad;
}

// Builds the new table completely before touching the flow, so that after a failure the flow still
// has its previous table.
int obj_regions_build(ZkEngineContext* ctx, ObjFlow* flow) {
  if (!ctx || !ctx->globals || !flow || !flow->regions) return ZK_ERR_GENERAL;
  const RegionSet* set = flow->regions;
  RegionTable* table = lay_region_table_alloc(ctx);
  if (!table) return ZK_ERR_GENERAL;
  int r = eng_ptrarray_init(ctx, &table->records, set->count ? set->count : 1, 4) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  for (uint32_t i = 0; r == ZK_OK && i < set->count; ++i) {
    // Text regions are the larger record the table's release expects.
    RegionRecord* record = nullptr;
    if (set->kinds[i] == 1) {
      TextRegionRecord* text = lay_text_region_alloc(ctx);
      if (text && lay_text_region_init(ctx, text) == ZK_OK) record = &text->base;
    } else {
      record = lay_region_alloc(ctx);
      if (record && lay_region_init(ctx, record) == ZK_OK) record->kind = set->kinds[i];
    }
    if (!record) {
      r = ZK_ERR_GENERAL;
      break;
    }
    record->owner = flow;
    record->box[0] = 0;
    record->box[1] = 0;
    // Box corners are inclusive and start at 0: a region of 320 by 200 gets the box 0, 0, 319,
    // 199.
    record->box[2] = static_cast<int16_t>(set->sizes[2 * i] - 1);
    record->box[3] = static_cast<int16_t>(set->sizes[2 * i + 1] - 1);
    if (eng_array_append(ctx, &table->records, record) != ZK_OK) {
      // The table does not hold this record yet, so freeing the table would not reach it.
      eng_pool_free(pool_of(ctx), record);
      r = ZK_ERR_GENERAL;
    }
  }
  if (r != ZK_OK) {
    lay_region_table_free(ctx, table);
    return ZK_ERR_GENERAL;
  }
  lay_region_table_free(ctx, flow->region_table);
  flow->region_table = table;
  return ZK_OK;
}

// Computes nothing: it reports whether obj_regions_build has left a table.
int obj_regions_layout(ZkEngineContext* ctx, ObjFlow* flow) {
  return ctx && flow && flow->region_table ? ZK_OK : ZK_ERR_GENERAL;
}

// A viewer without a callback, or a flow without a table, counts as success. Otherwise the
// callback's own result is returned, and the flow keeps its pointer to the table.
int obj_regions_finish(ZkEngineContext* ctx, ObjFlow* flow) {
  if (!flow || !eng_current_item(ctx)) return ZK_ERR_GENERAL;
  ViewerRecord* v = ctx->globals->viewer;
  if (!v->region_callback || !flow->region_table) return ZK_OK;
  return v->region_callback(v->region_callback_user, flow->region_table);
}

// obj_regions_build writes the kind itself just for regions that are not text, so for text regions
// the count depends on the kind that lay_text_region_init stored.
int obj_region_table_text_count(const RegionTable* table, uint32_t* out) {
  if (!table || !out) return ZK_ERR_ARGUMENT;
  uint32_t n = 0;
  for (uint32_t i = 0; i < table->records.count; ++i) {
    auto* record = static_cast<const RegionRecord*>(table->records.items[i]);
    if (record && record->kind == 1) ++n;
  }
  *out = n;
  return ZK_OK;
}
