// Page objects of a binary book and the flows they lead to: text flows with
// inline blocks or a block index read through windows, anchor tables looked
// up by hash, link areas and targets, media objects and their offset tables.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

namespace {

constexpr uint32_t kIndexWindow = 1024;
constexpr uint32_t kTableWindow = 256;

// Returns null when no document is attached, so callers that open files test the result or pass it
// on.
ZkPtrArray* book_files(ZkEngineContext* ctx) {
  DocumentRecord* d = document_of(ctx);
  return d ? &d->book_files : nullptr;
}
// Goes with each file name when a book file is looked up. Without a document it falls back to 0.
int32_t content_id(ZkEngineContext* ctx) {
  DocumentRecord* d = document_of(ctx);
  return d ? static_cast<int32_t>(d->book_file) : 0;
}

// Either part may be null and then counts as empty, so the result is a pool string in its own
// right and the caller owns it. No terminator is written: the spare last byte relies on pool_array
// handing out zeroed memory.
char* join(ZkEngineContext* ctx, const char* a, const char* b) {
  uint32_t na = a ? eng_strlen(a) : 0;
  uint32_t nb = b ? eng_strlen(b) : 0;
  auto* out = pool_array<char>(ctx, uint64_t(na) + nb + 1);
  if (!out) return nullptr;
  if (na) eng_memcpy(out, a, na);
  if (nb) eng_memcpy(out + na, b, nb);
  return out;
}

// Makes the start, known-start and block arrays of a flow with blocks
// 0..last and the end slot after them.
int blocks_make(ZkEngineContext* ctx, ObjFlow* f, uint32_t last) {
  // Blocks are numbered from 1 and slot 0 is spare or special, so blocks 0..last plus the end slot
  // need last + 2 starts. With last = 3 the slots are 0 to 4, and slot 4 holds the position after
  // block 3.
  f->starts = pool_array<uint32_t>(ctx, uint64_t(last) + 2);
  f->start_known = pool_array<uint8_t>(ctx, uint64_t(last) + 2);
  f->blocks = pool_array<ObjBlock*>(ctx, uint64_t(last) + 1);
  return f->starts && f->start_known && f->blocks ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// The index is the block's slot in the flow's array. The caller fills in the other fields and
// stores the block there, which is how obj_flow_clear finds it.
ObjBlock* block_new(ZkEngineContext* ctx, uint16_t index) {
  auto* b = pool_array<ObjBlock>(ctx, 1);
  if (b) b->index = index;
  return b;
}

// Reads blocks whose ranges and texts all lie in the record itself, then a list of anchors. The
// texts are only skipped here; data_offset remembers where obj_read_block_text finds them. Objects
// already stored in the flow stay there on failure, for obj_flow_clear to free.
int read_inline_blocks(ZkEngineContext* ctx, ObjCursor* c, uint64_t end, ObjFlow* f) {
  uint16_t n = 0;
  if (obj_read_u16(ctx, c, &n) != ZK_OK) return kBad;
  if (n == 0) return ZK_ERR_GENERAL;
  // An entry takes at least 12 bytes: two 4-byte positions and two 16-bit lengths of empty texts.
  // Testing this before allocating keeps a wrong count from asking for more memory than the record
  // could justify.
  if (!fits(c, end, n, 4 + 4 + 2 + 2) || blocks_make(ctx, f, n) != ZK_OK) return kBad;
  f->block_count = n;
  f->block_file = c->file;
  for (uint16_t i = 1; i <= n; ++i) {
    uint32_t start = 0;
    uint32_t last = 0;
    if (obj_read_u32(ctx, c, &start) != ZK_OK || obj_read_u32(ctx, c, &last) != ZK_OK) return kBad;
    // The stored end is inclusive. Start 40 with last 39 is an empty block and passes; last 38 is
    // refused, since the length would go below zero. The 64-bit sum keeps a last of 0xFFFFFFFF
    // from wrapping to 0.
    if (uint64_t(last) + 1 < start) return kBad;
    ObjBlock* b = block_new(ctx, i);
    if (!b) return ZK_ERR_NO_MEMORY;
    f->blocks[i] = b;
    b->start = start;
    b->length = static_cast<uint32_t>(uint64_t(last) + 1 - start);
    b->data_offset = c->offset;
    b->flags = 0xF1;
    f->starts[i] = start;
    f->start_known[i] = 1;
    // The next block overwrites this slot with its own start, so only the value from the last
    // block survives, as the end slot.
    f->starts[i + 1] = last + 1;
    if (obj_skip_block16(ctx, c) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK) return kBad;
  }
  f->start_known[n + 1] = 1;
  // end_value is inclusive while the end slot is exclusive, hence the 1 between them.
  // read_block_index keeps the same relation from the other side.
  f->end_value = f->starts[n + 1] - 1;
  // The first and last blocks carry edge marks, and the object's display flags decide whether they
  // keep bits 0xA0 and 0x50. A single block with display flags 0 goes from 0xF1 to 0xF7, then
  // 0x57, then 0x07. This is why display_flags must be set before the blocks are read.
  f->blocks[1]->flags |= 0x04;
  f->blocks[n]->flags |= 0x02;
  uint8_t low = f->display_flags & 0x0F;
  if (low != 1 && low != 2) f->blocks[1]->flags &= static_cast<uint8_t>(~0xA0);
  // The mask 0x0D leaves out bit 0x02, so low nibbles 1 and 3 both keep 0x50 on the last block,
  // whereas the test for the first block accepts 1 and 2.
  if ((f->display_flags & 0x0D) != 1) f->blocks[n]->flags &= static_cast<uint8_t>(~0x50);
  uint16_t m = 0;
  if (obj_read_u16(ctx, c, &m) != ZK_OK || !fits(c, end, m, 6 + 4 + 4)) return kBad;
  for (uint16_t k = 0; k < m; ++k) {
    uint32_t id = 0;
    uint32_t position = 0;
    uint32_t value = 0;
    if (obj_read_ref(ctx, c, "CR", &id) != ZK_OK || obj_read_u32(ctx, c, &position) != ZK_OK ||
        obj_read_u32(ctx, c, &value) != ZK_OK)
      return kBad;
    // These anchors go straight into the tree that obj_anchor_load searches first, so they are
    // found without an anchor table.
    auto* node = pool_array<AnchorNode>(ctx, 1);
    if (!node) return ZK_ERR_NO_MEMORY;
    node->id = static_cast<int32_t>(id);
    node->position = static_cast<int32_t>(position);
    node->value = static_cast<int32_t>(value);
    if (obj_tree_insert(ctx, &f->anchors.root, node, obj_anchor_compare) != ZK_OK) {
      // A node that did not get into the tree has no owner, and obj_flow_clear would not reach it.
      eng_pool_free(pool_of(ctx), node);
      return kBad;
    }
  }
  return ZK_OK;
}

// Notes where the index lies instead of loading it: starts_load and block_read fetch entries on
// demand, with entry as the size of one in bytes. Only the first start, the end slot, the anchor
// table reference, the prefix and block 0 are settled here. The flow's text_file must already be
// read, because the prefix comes from it.
int read_block_index(ZkEngineContext* ctx, ObjCursor* c, uint64_t end, ObjFlow* f, uint32_t entry) {
  char* name = nullptr;
  uint32_t prefix_at = 0;
  uint16_t n = 0;
  if (read_text(ctx, c, &name) != ZK_OK) return kBad;
  ObjFileRecord* file = nullptr;
  // The name is checked before it is used to open anything, and the file is taken from the
  // document's list of book files.
  int r = name && book_files(ctx) && eng_book_name_check(name) == ZK_OK
              ? obj_file_find_or_open(ctx, book_files(ctx), name, content_id(ctx), &file)
              : kBad;
  eng_pool_free(pool_of(ctx), name);
  if (r != ZK_OK || obj_read_u32(ctx, c, &prefix_at) != ZK_OK || obj_read_u16(ctx, c, &n) != ZK_OK) return kBad;
  f->block_file = file;
  f->index_offset = c->offset;
  // The index lies in this record; its entries are read through windows later.
  if (!fits(c, end, n, entry) || blocks_make(ctx, f, n) != ZK_OK) return kBad;
  f->block_count = n;
  uint32_t first_start = 0;
  if (n) {
    // The first start is read through a copy of the cursor, so that c still stands at the head of
    // the index when the whole index is skipped below.
    ObjCursor probe = *c;
    if (obj_read_u32(ctx, &probe, &first_start) != ZK_OK) return kBad;
    f->starts[1] = first_start;
    f->start_known[1] = 1;
  }
  if (obj_read_bytes(ctx, c, uint32_t(n) * entry, nullptr) != ZK_OK || obj_read_u32(ctx, c, &f->end_value) != ZK_OK)
    return kBad;
  // The inclusive end becomes the start of the slot after the last block. Having it known from the
  // outset lets block_read size the last block without reading past the index.
  f->starts[n + 1] = f->end_value + 1;
  f->start_known[n + 1] = 1;
  f->start_known[0] = 1;
  if (obj_read_anchor_table_ref(ctx, c, f) != ZK_OK) return kBad;
  // The markup that opens the flow's text: bytes P to S1 of the text file.
  if (n && first_start > prefix_at) {
    ObjFileRecord* text = nullptr;
    if (!f->text_file || obj_file_find_or_open(ctx, book_files(ctx), f->text_file, content_id(ctx), &text) != ZK_OK)
      return kBad;
    // With prefix_at 100 and a first start of 140, the 40 bytes 100 to 139 are the prefix. One
    // more byte is allocated so that the text ends in a zero.
    uint32_t length = first_start - prefix_at;
    if (uint64_t(first_start) > text->size) return kBad;
    f->prefix = pool_array<char>(ctx, uint64_t(length) + 1);
    if (!f->prefix) return ZK_ERR_NO_MEMORY;
    if (obj_file_read(ctx, text, prefix_at, length, reinterpret_cast<uint8_t*>(f->prefix)) != ZK_OK) return kBad;
  } else {
    // With no blocks, or no bytes before the first one, a plain opening tag stands in, so
    // obj_read_block_text can put f->prefix in front of every text.
    f->prefix = join(ctx, "<t>", nullptr);
    if (!f->prefix) return ZK_ERR_NO_MEMORY;
  }
  // Block 0 has no entry in the index. It is built from the prefix alone, and its closing text
  // holds the prefix together with the end tags, so it forms a complete piece of markup.
  ObjBlock* zero = block_new(ctx, 0);
  if (!zero) return ZK_ERR_NO_MEMORY;
  zero->length = prefix_at + 1;
  zero->opening = join(ctx, "", nullptr);
  zero->closing = join(ctx, f->prefix, "</t></s>");
  f->blocks[0] = zero;
  return zero->opening && zero->closing ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// Gives the start of a block, reading a whole window of entries at a time and keeping all the
// starts it finds, so that neighbouring blocks cost no further read. The index may be block_count
// + 1, the end slot, which read_block_index has already filled in.
int starts_load(ZkEngineContext* ctx, ObjFlow* f, uint16_t index, uint32_t entry, uint32_t* out) {
  if (!f || !out || !f->starts || !f->block_file) return ZK_ERR_GENERAL;
  if (index == 0 || index > f->block_count + 1u) return ZK_ERR_ARGUMENT;
  if (f->start_known[index]) {
    *out = f->starts[index];
    return ZK_OK;
  }
  uint64_t at = f->index_offset + uint64_t(index - 1) * entry;
  uint64_t index_end = f->index_offset + uint64_t(f->block_count) * entry;
  // Windows are aligned to the file, not to the index, so an entry may straddle two of them. A
  // start at window offset 1020 ends on byte 1023 and fits; from 1021 on it spills over, and two
  // windows are read.
  uint64_t window_start = at - at % kIndexWindow;
  uint64_t length = at - window_start < kIndexWindow - 3 ? kIndexWindow : 2 * kIndexWindow;
  // The last window is cut at the end of the index, so bytes that follow it are not taken for
  // entries.
  if (window_start + length > index_end) length = index_end - window_start;
  uint8_t bytes[2 * kIndexWindow];
  if (obj_file_read(ctx, f->block_file, static_cast<uint32_t>(window_start), static_cast<uint32_t>(length), bytes) !=
      ZK_OK)
    return kBad;
  // Every entry whose start lies wholly in the window.
  uint64_t first = window_start <= f->index_offset ? 0 : (window_start - f->index_offset + entry - 1) / entry;
  for (uint64_t k = first; k < f->block_count; ++k) {
    uint64_t e = f->index_offset + k * entry;
    // Only the four bytes of the start have to be in the window; the rest of the entry may lie
    // beyond it.
    if (e + 4 > window_start + length) break;
    // Entry k counts from 0 but blocks count from 1, hence the shift by one.
    f->starts[k + 1] = be32(bytes + (e - window_start));
    f->start_known[k + 1] = 1;
  }
  if (!f->start_known[index]) return kBad;
  *out = f->starts[index];
  return ZK_OK;
}

// Builds the record of one block from its index entry and the start of the next block. A block
// already present is left as it is, so pointers to it stay valid and its loaded texts are kept.
int block_read(ZkEngineContext* ctx, ObjFlow* f, uint16_t index, uint32_t entry) {
  if (!f || !f->blocks || !f->block_file) return ZK_ERR_GENERAL;
  if (index == 0 || index > f->block_count) return ZK_ERR_ARGUMENT;
  if (f->blocks[index]) return ZK_OK;
  ObjCursor c{f->block_file, static_cast<uint32_t>(f->index_offset + uint64_t(index - 1) * entry)};
  uint32_t start = 0;
  if (f->start_known[index]) {
    start = f->starts[index];
    // The start is known, but the cursor still has to pass its four bytes to reach the data
    // offset.
    if (obj_read_bytes(ctx, &c, 4, nullptr) != ZK_OK) return kBad;
  } else if (obj_read_u32(ctx, &c, &start) != ZK_OK) {
    return kBad;
  }
  ObjBlock b{};
  b.index = index;
  b.start = start;
  if (obj_read_u32(ctx, &c, &b.data_offset) != ZK_OK || obj_read_u8(ctx, &c, &b.flags) != ZK_OK) return kBad;
  // The 9-byte entry is start, data offset and flags (4 + 4 + 1). The 12-byte entry adds a 16-bit
  // and an 8-bit value.
  if (entry == 12 && (obj_read_u16(ctx, &c, &b.value16) != ZK_OK || obj_read_u8(ctx, &c, &b.value8) != ZK_OK))
    return kBad;
  uint32_t next = 0;
  if (f->start_known[index + 1]) {
    next = f->starts[index + 1];
  } else {
    // The next entry sits exactly one entry further on. This branch is not reached for the last
    // block, whose end slot is already known.
    ObjCursor n{f->block_file, static_cast<uint32_t>(f->index_offset + uint64_t(index) * entry)};
    if (obj_read_u32(ctx, &n, &next) != ZK_OK) return kBad;
  }
  if (next < start) return kBad;
  b.length = next - start;
  // The entry is put together in a local and kept only when complete, so a failed read leaves no
  // half-filled block in the array.
  f->starts[index] = start;
  f->start_known[index] = 1;
  auto* kept = pool_array<ObjBlock>(ctx, 1);
  if (!kept) return ZK_ERR_NO_MEMORY;
  *kept = b;
  f->blocks[index] = kept;
  return ZK_OK;
}

// Release callback for the anchor tree, whose nodes are single pool allocations.
void free_node(ZkEngineContext* ctx, void* node) { eng_pool_free(pool_of(ctx), node); }

// Follows page to owner to table and gives null if a link is missing, so obj_read_page_object
// needs one test only.
ObjPageTable* table_of(const ObjPageEntry* page) { return page && page->owner ? page->owner->page_table : nullptr; }

// After a kind-1 or kind-2 flow the object record goes on with the
// object's named values, the end bytes and the link areas.
int object_tail(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (f->kind == 1) {
    // When display flag 0x02 is set the table is still read, to move the cursor past it, but no
    // place is given for its values.
    if (obj_read_item_table(ctx, c, (f->display_flags & 0x02) ? nullptr : &f->named, 0) != ZK_OK) return kBad;
    // Only kind-1 flows with inline blocks go on to link areas. The others end in eight bytes, of
    // which the last becomes end_flag.
    if (f->structure != 785) {
      uint8_t tail[8];
      if (obj_read_bytes(ctx, c, 8, tail) != ZK_OK) return kBad;
      f->end_flag = tail[7] != 0;
      return ZK_OK;
    }
  } else if (obj_skip_record(ctx, c) != ZK_OK) {
    return kBad;
  }
  return obj_read_link_areas(ctx, c, &f->links);
}

// A flow record at a location: 784, 789 or (kind 1 of 390) 793.
int flow_at(ZkEngineContext* ctx, ObjCursor* at, ObjFlow* f, bool regions) {
  uint16_t type = 0;
  if (peek_u16(ctx, at, &type) != ZK_OK) return kBad;
  f->record_type = type;
  // The location is kept before the readers move the cursor. obj_page_object_blocks starts from it
  // again for a region flow.
  f->flow_record = *at;
  // The kind and the record type have to agree. A region flow is accepted only when the caller
  // allows it, which is for objects of type 390.
  if (f->kind == 1 && type == 784) return obj_read_text_flow(ctx, at, f);
  if (f->kind == 1 && type == 793 && regions) return obj_read_region_flow(ctx, at, f);
  if (f->kind == 2 && type == 789) return obj_read_text_flow(ctx, at, f);
  return kBad;
}

}  // namespace

// A weighted sum of the four id bytes, modulo 256. For 0x01020304 it is 4 * 11 + 3 * 7 + 2 * 5 + 1
// * 3 = 78. It has to match the hash byte stored with each group of the anchor table, or the
// lookup finds nothing.
uint8_t obj_anchor_hash(uint32_t id) {
  return static_cast<uint8_t>((id * 11u + (id >> 24) * 3u + (id >> 8) * 7u + (id >> 16) * 5u) & 0xFF);
}

// Ids are stored signed but ordered as unsigned, so 0x80000000 sorts after 1. Insert and find must
// share this order. Comparing instead of subtracting avoids a wrong sign when the difference
// overflows.
int obj_anchor_compare(ZkEngineContext*, const void* tree_value, const void* probe) {
  auto a = static_cast<uint32_t>(static_cast<const AnchorNode*>(tree_value)->id);
  auto b = static_cast<uint32_t>(static_cast<const AnchorNode*>(probe)->id);
  return a < b ? -1 : a > b ? 1 : 0;
}

int obj_read_type64(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (!ctx || !c || !c->file || !f) return ZK_ERR_GENERAL;
  uint64_t end = 0;
  if (record_open(ctx, c, 64, &end) != ZK_OK || obj_read_bytes(ctx, c, 2, nullptr) != ZK_OK ||
      obj_read_u8(ctx, c, &f->option) != ZK_OK)
    return kBad;
  return record_close(c, end);
}

// Picks the reader by record type: 785 holds its blocks inline, 786 has an index of 9-byte entries
// and 792 one of 12-byte entries. The type is kept in f->structure, which later decides how block
// texts and starts are read.
int obj_read_flow_blocks(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (!ctx || !c || !c->file || !f) return ZK_ERR_GENERAL;
  uint16_t type = 0;
  if (peek_u16(ctx, c, &type) != ZK_OK || (type != 785 && type != 786 && type != 792)) return kBad;
  uint64_t end = 0;
  if (record_open(ctx, c, type, &end) != ZK_OK) return kBad;
  f->structure = type;
  int r = type == 785 ? read_inline_blocks(ctx, c, end, f) : read_block_index(ctx, c, end, f, type == 786 ? 9 : 12);
  // A missing block list and a lack of memory keep their own codes; every other failure is
  // reported as bad data.
  if (r != ZK_OK) return r == ZK_ERR_GENERAL || r == ZK_ERR_NO_MEMORY ? r : kBad;
  return record_close(c, end);
}

int obj_read_text_flow(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (!ctx || !c || !c->file || !f) return ZK_ERR_GENERAL;
  uint16_t type = 0;
  if (peek_u16(ctx, c, &type) != ZK_OK || (type != 784 && type != 789)) return kBad;
  uint64_t end = 0;
  if (record_open(ctx, c, type, &end) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      read_name(ctx, c, &f->text_file) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK ||
      obj_skip_record(ctx, c) != ZK_OK || obj_read_type64(ctx, c, f) != ZK_OK)
    return kBad;
  f->record_type = type;
  if (type == 784) {
    int r = obj_read_flow_blocks(ctx, c, f);
    if (r != ZK_OK) return r;
  }
  return record_close(c, end);
}

int obj_read_anchor_table_ref(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (!ctx || !c || !c->file || !f) return ZK_ERR_GENERAL;
  ObjCursor at{};
  uint16_t type = 0;
  uint8_t one = 0;
  uint8_t groups = 0;
  if (obj_read_location(ctx, c, book_files(ctx), &at) != ZK_OK || peek_u16(ctx, &at, &type) != ZK_OK ||
      (type != 788 && type != 4884) || obj_read_u8(ctx, c, &one) != ZK_OK || one != 1 ||
      obj_read_u8(ctx, c, &groups) != ZK_OK)
    return kBad;
  // A group is five bytes: the hash, then the first and last entry numbers as big-endian 16-bit
  // values. They stay in raw form and are decoded in obj_anchor_load.
  f->groups = pool_array<uint8_t>(ctx, uint64_t(groups) * 5);
  if (!f->groups) return ZK_ERR_NO_MEMORY;
  if (groups && obj_read_bytes(ctx, c, uint32_t(groups) * 5, f->groups) != ZK_OK) return kBad;
  f->group_count = groups;
  f->anchor_type = type;
  f->anchor_file = at.file;
  f->anchor_offset = at.offset;
  return ZK_OK;
}

// Looks in the tree first, then in the anchor table, and puts what it finds there into the tree
// for the next call. An unknown id is no error: the result is ZK_OK with a null node, so callers
// must test both. The node belongs to the flow.
int obj_anchor_load(ZkEngineContext* ctx, ObjFlow* f, uint32_t id, AnchorNode** out) {
  if (!ctx || !f || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (f->kind != 1) return kBad;
  AnchorNode probe{};
  probe.id = static_cast<int32_t>(id);
  void* found = nullptr;
  if (obj_tree_find(ctx, &f->anchors.root, &probe, obj_anchor_compare, &found) == ZK_OK && found) {
    *out = static_cast<AnchorNode*>(found);
    return ZK_OK;
  }
  if (!f->anchor_type) return ZK_OK;
  uint8_t hash = obj_anchor_hash(id);
  const uint8_t* group = nullptr;
  for (uint32_t g = 0; g < f->group_count && !group; ++g)
    if (f->groups[g * 5] == hash) group = f->groups + g * 5;
  if (!group) return ZK_OK;
  // Entry numbers are inclusive at both ends. Group bytes 4E 00 05 00 07 send ids with hash 78 to
  // entries 5, 6 and 7.
  uint32_t first = (uint32_t(group[1]) << 8) | group[2];
  uint32_t last = (uint32_t(group[3]) << 8) | group[4];
  uint32_t size = f->anchor_type == 788 ? 8 : 10;
  for (uint32_t k = first; k <= last; ++k) {
    ObjCursor c{f->anchor_file, 0};
    // Entries begin 8 bytes after the head of the table record. In a table of type 4884, with
    // 10-byte entries, entry 3 lies at offset + 38.
    uint64_t at = uint64_t(f->anchor_offset) + 8 + uint64_t(k) * size;
    if (at + size > f->anchor_file->size) return kBad;
    c.offset = static_cast<uint32_t>(at);
    uint32_t entry_id = 0;
    if (obj_read_u32(ctx, &c, &entry_id) != ZK_OK) return kBad;
    // Different ids can share a hash, so the full id decides.
    if (entry_id != id) continue;
    uint32_t position = 0;
    // The longer entry has two bytes between the id and the position, which are passed over.
    if ((size == 10 && obj_read_bytes(ctx, &c, 2, nullptr) != ZK_OK) || obj_read_u32(ctx, &c, &position) != ZK_OK)
      return kBad;
    auto* node = pool_array<AnchorNode>(ctx, 1);
    if (!node) return ZK_ERR_NO_MEMORY;
    node->id = static_cast<int32_t>(id);
    node->position = static_cast<int32_t>(position);
    if (obj_tree_insert(ctx, &f->anchors.root, node, obj_anchor_compare) != ZK_OK) {
      eng_pool_free(pool_of(ctx), node);
      return kBad;
    }
    *out = node;
    return ZK_OK;
  }
  return ZK_OK;
}

// Returns one value of a table through a window of up to 256 entries, reloaded when the index
// falls outside it. The values are big-endian and take the first four bytes of an entry; the
// buffer allows for entries of up to 5 bytes.
int obj_offset_table_at(ZkEngineContext* ctx, ObjOffsetTable* t, uint32_t index, uint32_t* out) {
  if (!ctx || !t || !out || !t->file) return ZK_ERR_GENERAL;
  // The index is checked first: an empty table has no window to divide by.
  if (index >= t->count) return kBad;
  uint32_t capacity = t->count < kTableWindow ? t->count : kTableWindow;
  if (!t->window) {
    t->window = pool_array<uint32_t>(ctx, capacity);
    if (!t->window) return ZK_ERR_NO_MEMORY;
    // A start equal to count lies above every valid index, so the test below is sure to load the
    // window the first time.
    t->window_start = t->count;
  }
  if (index < t->window_start || uint64_t(index) >= uint64_t(t->window_start) + capacity) {
    // Windows are aligned to the capacity, except near the end, where the window is moved back to
    // stay full. With 600 entries, index 300 loads 256 to 511, while index 400 loads 344 to 599.
    uint32_t start = uint64_t(index) + capacity < t->count ? index - index % capacity : t->count - capacity;
    uint64_t at = t->offset + uint64_t(start) * t->entry_size;
    uint64_t length = uint64_t(capacity) * t->entry_size;
    if (at + length > t->file->size) return kBad;
    uint8_t bytes[kTableWindow * 5];
    if (obj_file_read(ctx, t->file, static_cast<uint32_t>(at), static_cast<uint32_t>(length), bytes) != ZK_OK)
      return kBad;
    // The old window is overwritten only after the read has succeeded, so a failed read leaves
    // window and window_start in agreement.
    for (uint32_t k = 0; k < capacity; ++k) t->window[k] = be32(bytes + k * t->entry_size);
    t->window_start = start;
  }
  *out = t->window[index - t->window_start];
  return ZK_OK;
}

// Turns a frame number into a cursor in the media file. The cursor is left alone when the lookup
// fails.
int obj_frame_offset(ZkEngineContext* ctx, ObjCursor* out, ObjFlow* f, uint32_t index) {
  if (!out || !f) return ZK_ERR_GENERAL;
  uint32_t value = 0;
  int r = obj_offset_table_at(ctx, &f->frames, index, &value);
  if (r != ZK_OK) return r;
  out->file = f->frames.file;
  out->offset = value;
  return ZK_OK;
}

// The four wrappers below fix the entry size: 9 belongs to structure 786 and 12 to 792. The wrong
// size would read entries from shifted offsets.
int obj_block_starts_load9(ZkEngineContext* ctx, ObjFlow* f, uint16_t index, uint32_t* out) {
  return starts_load(ctx, f, index, 9, out);
}
int obj_block_starts_load12(ZkEngineContext* ctx, ObjFlow* f, uint16_t index, uint32_t* out) {
  return starts_load(ctx, f, index, 12, out);
}
int obj_block_read9(ZkEngineContext* ctx, ObjFlow* f, uint16_t index) { return block_read(ctx, f, index, 9); }
int obj_block_read12(ZkEngineContext* ctx, ObjFlow* f, uint16_t index) { return block_read(ctx, f, index, 12); }

// Loads the opening and closing text of a block and, for indexed flows, its actions and links. It
// may be called again: the new texts are read first, and only then are the old ones freed.
int obj_read_block_text(ZkEngineContext* ctx, ObjFlow* f, ObjBlock* b) {
  if (!ctx || !f || !b) return ZK_ERR_GENERAL;
  char* a = nullptr;
  char* z = nullptr;
  if (f->structure == 785) {
    ObjCursor c{f->block_file, b->data_offset};
    if (!c.file) return ZK_ERR_GENERAL;
    if (read_text(ctx, &c, &a) != ZK_OK || read_text(ctx, &c, &z) != ZK_OK) {
      eng_pool_free(pool_of(ctx), a);
      return kBad;
    }
    eng_pool_free(pool_of(ctx), b->opening);
    eng_pool_free(pool_of(ctx), b->closing);
    // An absent text becomes an empty string, so after success both pointers can be used without a
    // null test.
    b->opening = a ? a : join(ctx, "", nullptr);
    b->closing = z ? z : join(ctx, "", nullptr);
    return b->opening && b->closing ? ZK_OK : ZK_ERR_NO_MEMORY;
  }
  ObjCursor c{f->block_file, b->data_offset};
  uint64_t end = 0;
  if (!c.file || record_open(ctx, &c, 787, &end) != ZK_OK || read_text(ctx, &c, &a) != ZK_OK ||
      read_text(ctx, &c, &z) != ZK_OK) {
    eng_pool_free(pool_of(ctx), a);
    return kBad;
  }
  eng_pool_free(pool_of(ctx), b->opening);
  eng_pool_free(pool_of(ctx), b->closing);
  // Pointers and count are reset right after the old data is freed, because the reads below can
  // still fail, and obj_flow_clear would otherwise free the same memory twice.
  obj_action_list_free(ctx, b->actions);
  eng_pool_free(pool_of(ctx), b->links);
  b->actions = nullptr;
  b->links = nullptr;
  b->link_count = 0;
  // The stored text is only the inner part. The flow's prefix opens the enclosing markup and the
  // end tag closes it again.
  b->opening = join(ctx, f->prefix, a);
  b->closing = join(ctx, z, "</t>");
  eng_pool_free(pool_of(ctx), a);
  eng_pool_free(pool_of(ctx), z);
  if (!b->opening || !b->closing) return ZK_ERR_NO_MEMORY;
  ObjActionList* actions = nullptr;
  if (obj_read_action_list(ctx, &c, f, &actions) != ZK_OK) return kBad;
  // An empty list is dropped, so a non-null b->actions means at least one action.
  if (actions && actions->count) {
    b->actions = actions;
  } else {
    obj_action_list_free(ctx, actions);
  }
  uint16_t k = 0;
  if (obj_read_u16(ctx, &c, &k) != ZK_OK || !fits(&c, end, k, 6)) return kBad;
  b->links = pool_array<ObjCursor>(ctx, k);
  if (!b->links) return ZK_ERR_NO_MEMORY;
  for (uint16_t i = 0; i < k; ++i) {
    if (obj_read_location(ctx, &c, book_files(ctx), &b->links[i]) != ZK_OK) return kBad;
    // Counted as it goes, so after a failure link_count covers just the links that were read.
    b->link_count = i + 1;
  }
  return record_close(&c, end);
}

int obj_read_link_target(ZkEngineContext* ctx, ObjCursor* c, ObjLinkTarget* out) {
  if (!ctx || !c || !c->file || !out) return ZK_ERR_GENERAL;
  *out = ObjLinkTarget{};
  uint64_t end = 0;
  uint8_t form = 0;
  if (record_open(ctx, c, 531, &end) != ZK_OK || obj_read_u8(ctx, c, &form) != ZK_OK) return kBad;
  int r = ZK_OK;
  // The form byte says which references follow: 34 has page, object and anchor, 33 page and
  // object, 2 object and anchor. Joining the results with | runs all the reads and leaves r
  // nonzero if one of them failed.
  if (form == 34) {
    r = obj_read_ref(ctx, c, "PG", &out->page_id) | obj_read_ref(ctx, c, "OB", &out->object_id) |
        obj_read_ref(ctx, c, "CR", &out->anchor_id);
  } else if (form == 33) {
    r = obj_read_ref(ctx, c, "PG", &out->page_id) | obj_read_ref(ctx, c, "OB", &out->object_id);
  } else if (form == 2) {
    r = obj_read_ref(ctx, c, "OB", &out->object_id) | obj_read_ref(ctx, c, "CR", &out->anchor_id);
  } else {
    // The cursor stays just behind the form byte here, not at the end of the record.
    // obj_read_link_areas is not affected, because it reads targets through a cursor of their own.
    return ZK_OK;  // no target: nothing more of the record is read
  }
  uint16_t points = 0;
  if (r != ZK_OK || obj_read_u16(ctx, c, &points) != ZK_OK || !fits(c, end, points, 8)) return kBad;
  out->points = pool_array<int16_t>(ctx, uint64_t(points) * 2);
  if (!out->points) return ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; i < uint32_t(points) * 2; ++i) {
    uint32_t v = 0;
    if (obj_read_u32(ctx, c, &v) != ZK_OK) return kBad;
    // Coordinates are cut down by 12 bits: 0x00064000 becomes 100. The sign survives the cast, as
    // 0xFFF9C000 shifts to 0xFFF9C, whose low 16 bits are -100.
    out->points[i] = static_cast<int16_t>(v >> 12);
  }
  out->point_count = points;
  if (obj_read_u8(ctx, c, &out->shape) != ZK_OK) return kBad;
  return record_close(c, end);
}

// Reads the link areas of an object together with their targets. If there are neither actions nor
// areas, it succeeds and leaves *out as it was, so callers start with a null pointer.
int obj_read_link_areas(ZkEngineContext* ctx, ObjCursor* c, ObjLinkAreas** out) {
  if (!ctx || !c || !c->file || !out) return ZK_ERR_GENERAL;
  uint64_t end = 0;
  uint8_t has_actions = 0;
  ObjCursor actions{};
  uint16_t count = 0;
  if (record_open(ctx, c, 513, &end) != ZK_OK || obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK ||
      obj_read_u8(ctx, c, &has_actions) != ZK_OK)
    return kBad;
  if (has_actions) {
    uint64_t list_end = 0;
    if (record_open(ctx, c, 521, &list_end) != ZK_OK || list_end < uint64_t(c->offset) + 2) return kBad;
    // The action list is not read here. A cursor two bytes into it is kept, and reading goes on
    // behind the list.
    actions = {c->file, c->offset + 2};
    c->offset = static_cast<uint32_t>(list_end);
  }
  // A link area is at least a record head, 15 bytes and a location.
  if (obj_read_u16(ctx, c, &count) != ZK_OK || !fits(c, end, count, 6 + 15 + 6)) return kBad;
  if (!has_actions && count == 0) return record_close(c, end);
  auto* list = pool_array<ObjLinkAreas>(ctx, 1);
  if (list) list->areas = pool_array<ObjLinkArea>(ctx, count);
  if (!list || !list->areas) return ZK_ERR_NO_MEMORY;
  list->has_actions = has_actions;
  list->actions = actions;
  *out = list;
  // The list was handed to the caller before this loop, so a failure part way leaves it with the
  // flow, and obj_flow_clear frees it.
  for (uint16_t i = 0; i < count; ++i) {
    ObjLinkArea& a = list->areas[i];
    list->count = i + 1;  // a target read part way still owns its points
    uint64_t area_end = 0;
    uint32_t n = 0;
    ObjCursor target{};
    if (record_open(ctx, c, 514, &area_end) != ZK_OK || obj_read_bytes(ctx, c, 9, nullptr) != ZK_OK ||
        obj_read_u32(ctx, c, &n) != ZK_OK)
      return kBad;
    // The actions follow two bytes, a 6-byte location and n further bytes. With the cursor at 200
    // and n = 20 they begin at 228. The result is tested against the end of the area before it is
    // narrowed to 32 bits.
    uint64_t actions_at = uint64_t(c->offset) + n + 8;
    if (obj_read_bytes(ctx, c, 2, nullptr) != ZK_OK ||
        obj_read_location(ctx, c, book_files(ctx), &target) != ZK_OK ||
        obj_read_link_target(ctx, &target, &a.target) != ZK_OK || actions_at > area_end)
      return kBad;
    a.actions = {c->file, static_cast<uint32_t>(actions_at)};
    if (record_close(c, area_end) != ZK_OK) return kBad;
  }
  return record_close(c, end);
}

// Checks the record and notes where its table lies; the values are read later through
// obj_offset_table_at. On failure the cursor goes back to where it started and the table is left
// unchanged, so the caller can try another reading.
int obj_read_offset_table(ZkEngineContext* ctx, ObjCursor* c, ObjOffsetTable* t) {
  if (!ctx || !c || !c->file || !t) return ZK_ERR_GENERAL;
  ObjCursor start = *c;
  uint64_t end = 0;
  uint16_t n = 0;
  uint8_t kept = 0;
  uint8_t flags = 0;
  uint8_t rgb[3];
  int r = record_open(ctx, c, 1090, &end) == ZK_OK && obj_read_u16(ctx, c, &n) == ZK_OK && fits(c, end, n, 4)
              ? ZK_OK
              : kBad;
  // Taken after the count and before the entries are skipped: this is where entry 0 lies.
  uint32_t table_at = c->offset;
  if (r == ZK_OK && (obj_read_bytes(ctx, c, uint32_t(n) * 4, nullptr) != ZK_OK || obj_read_u8(ctx, c, &kept) ||
                     obj_read_u8(ctx, c, &flags) != ZK_OK || ((flags & 0x80) && obj_read_colour(ctx, c, rgb)) ||
                     obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK || obj_skip_block16_and_offset(ctx, c) != ZK_OK))
    r = kBad;
  if (r == ZK_OK) r = record_close(c, end);
  if (r != ZK_OK) {
    *c = start;
    return kBad;
  }
  *t = ObjOffsetTable{n, c->file, table_at, 4, n, nullptr};
  return ZK_OK;
}

// Reads the media record and the flow body its location leads to, usually in another file. On
// success the flow holds that file through media_record until obj_flow_clear releases it.
int obj_read_media_object(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* f) {
  if (!ctx || !c || !c->file || !f) return ZK_ERR_GENERAL;
  ObjCursor start = *c;
  uint64_t end = 0;
  ObjCursor body{};
  // Undoes what this function holds: it closes the body, clears media_record so that the file is
  // not released a second time, and puts the cursor back. A sound file name already read stays in
  // the flow for obj_flow_clear.
  auto fail = [&](int r) {
    obj_cursor_close(ctx, &body);
    eng_pool_free(pool_of(ctx), f->media_file);
    f->media_file = nullptr;
    f->media_record = nullptr;
    *c = start;
    return r == ZK_OK || r == ZK_ERR_GENERAL ? kBad : r;
  };
  if (record_open(ctx, c, 791, &end) != ZK_OK || obj_skip_block16(ctx, c) != ZK_OK) return fail(kBad);
  if (obj_read_location(ctx, c, nullptr, &body) != ZK_OK) return fail(kBad);
  f->media_file = join(ctx, body.file->name, nullptr);
  if (!f->media_file) return fail(ZK_ERR_NO_MEMORY);
  if (obj_skip_record(ctx, c) != ZK_OK) return fail(kBad);
  // The media flow body (1088) at the location.
  uint64_t body_end = 0;
  uint16_t n = 0;
  uint8_t flags = 0;
  if (record_open(ctx, &body, 1088, &body_end) != ZK_OK || obj_read_u16(ctx, &body, &n) != ZK_OK ||
      !fits(&body, body_end, n, 4))
    return fail(kBad);
  f->frames = ObjOffsetTable{n, body.file, body.offset, 4, n, nullptr};
  // Skips the frame table, which frames now points to, and three more bytes, to reach the flags
  // that say which optional parts follow.
  if (obj_read_bytes(ctx, &body, uint32_t(n) * 4 + 3, nullptr) != ZK_OK || obj_read_u8(ctx, &body, &flags) != ZK_OK)
    return fail(kBad);
  if ((flags & 0x80) && obj_read_colour(ctx, &body, f->colour) != ZK_OK) return fail(kBad);
  f->has_colour = (flags & 0x80) ? 1 : 0;
  // Flag 0x40 brings a sound: a type text, a file name and a record, plus a second record if 0x10
  // is set as well. They must be read in this order to reach the fields behind them.
  if (flags & 0x40) {
    char* mime = nullptr;
    if (read_text(ctx, &body, &mime) != ZK_OK) return fail(kBad);
    f->sound_kind = obj_audio_kind(mime);
    eng_pool_free(pool_of(ctx), mime);
    if (read_text(ctx, &body, &f->sound_file) != ZK_OK || obj_skip_record(ctx, &body) != ZK_OK ||
        ((flags & 0x10) && obj_skip_record(ctx, &body) != ZK_OK))
      return fail(kBad);
    if (f->sound_file && eng_book_name_check(f->sound_file) != ZK_OK) return fail(kBad);
  }
  f->media_flags = flags & 0x20;
  // The 1090 table is read only for an object at a position of character
  // class 3, which the markup reader decides; here the field is passed.
  if (obj_read_bytes(ctx, &body, 2, nullptr) != ZK_OK || obj_skip_block16_and_offset(ctx, &body) != ZK_OK ||
      obj_skip_block16_and_offset(ctx, &body) != ZK_OK)
    return fail(kBad);
  f->media_record = body.file;
  f->frames.file = body.file;
  return record_close(c, end) == ZK_OK ? ZK_OK : fail(kBad);
}

// Reads the object a page entry points to. The object record gives the id and a location; the flow
// is read there through a second cursor, while c stays in the object record for the part behind
// it. The caller passes a cleared flow and calls obj_flow_clear whatever the result.
int obj_read_page_object(ZkEngineContext* ctx, const ObjPageEntry* page, ObjFlow* f) {
  ObjPageTable* t = table_of(page);
  if (!ctx || !ctx->globals || !page || !f || !page->file || !t || page->index >= t->count) return ZK_ERR_GENERAL;
  ObjCursor c{page->file, page->offset};
  uint16_t type = 0;
  uint64_t end = 0;
  ObjCursor at{};
  if (peek_u16(ctx, &c, &type) != ZK_OK || (type != 387 && type != 390)) return kBad;
  f->kind = t->kinds[page->index] & 0x3F;
  if (record_open(ctx, &c, type, &end) != ZK_OK || obj_read_ref(ctx, &c, "OB", &f->object_id) != ZK_OK ||
      obj_read_location(ctx, &c, book_files(ctx), &at) != ZK_OK)
    return kBad;
  // Pages of a separate list carry no kind: the flow record's type tells.
  if (f->kind == 0) {
    uint16_t flow_type = 0;
    if (peek_u16(ctx, &at, &flow_type) != ZK_OK) return kBad;
    // A type not listed here leaves the kind at 0, which the branches below refuse.
    f->kind = flow_type == 784 || flow_type == 793 ? 1 : flow_type == 789 ? 2 : flow_type == 791 ? 8 : 0;
  }
  int r = ZK_OK;
  if (type == 387) {
    // The display flags lie between skipped parts of a 387 record, whereas a 390 object takes them
    // from its page entry. Either way they are set before flow_at, since the block reader and
    // object_tail depend on them.
    if (obj_skip_block16(ctx, &c) != ZK_OK || obj_read_bytes(ctx, &c, 1, nullptr) != ZK_OK ||
        obj_skip_record(ctx, &c) != ZK_OK || obj_read_u8(ctx, &c, &f->display_flags) != ZK_OK ||
        obj_skip_record(ctx, &c) != ZK_OK || obj_skip_record(ctx, &c) != ZK_OK)
      return kBad;
    if (f->kind != 1 && f->kind != 2) return ZK_ERR_GENERAL;
    r = flow_at(ctx, &at, f, false);
  } else {
    f->display_flags = page->flags;
    // A media object has no named values or link areas to read, so it closes the record without
    // object_tail.
    if (f->kind == 8) {
      f->record_type = 791;
      r = obj_read_media_object(ctx, &at, f);
      return r == ZK_OK ? record_close(&c, end) : kBad;
    }
    if (f->kind != 1 && f->kind != 2) return kBad;
    r = flow_at(ctx, &at, f, true);
  }
  if (r == ZK_OK) r = object_tail(ctx, &c, f);
  if (r != ZK_OK) return r == ZK_ERR_NO_MEMORY || r == ZK_ERR_GENERAL ? r : kBad;
  return record_close(&c, end);
}

// Works out block lengths from a flow blocks record alone, through a scratch flow that is cleared
// on success and failure alike. lengths[0] receives the count and the lengths follow from
// lengths[1].
int obj_read_page_block_counts(ZkEngineContext* ctx, ObjCursor* c, uint32_t already, uint32_t* lengths,
                               uint32_t* count) {
  if (!ctx || !c || !c->file || !lengths || !count) return ZK_ERR_GENERAL;
  ObjFlow scratch{};
  scratch.kind = 1;
  int r = obj_read_flow_blocks(ctx, c, &scratch);
  uint32_t n = 0;
  if (r == ZK_OK) {
    // Block 1 of an inline flow is left out, so counting begins at 2: five inline blocks give a
    // count of 4.
    uint32_t first = scratch.structure == 785 ? 2 : 1;
    // Lengths are written only while the total stays below 100; beyond that the caller gets the
    // count alone.
    bool listed = already + scratch.block_count < 100;
    for (uint32_t i = first; i <= scratch.block_count && r == ZK_OK; ++i, ++n) {
      uint32_t start = 0;
      uint32_t next = 0;
      if (scratch.structure != 785) {
        uint32_t entry = scratch.structure == 786 ? 9 : 12;
        r = starts_load(ctx, &scratch, static_cast<uint16_t>(i), entry, &start);
        if (r == ZK_OK) r = starts_load(ctx, &scratch, static_cast<uint16_t>(i + 1), entry, &next);
      } else {
        start = scratch.blocks[i]->start;
        next = start + scratch.blocks[i]->length;
      }
      if (r == ZK_OK && listed) lengths[1 + n] = next - start;
    }
    lengths[0] = n;
    *count = n;
  }
  obj_flow_clear(ctx, &scratch);
  return r == ZK_OK ? ZK_OK : kBad;
}

// Gives the same kind of list for a whole page object, whatever its flow type. Region flows are
// left to obj_region_flow_blocks, and the flow read here is cleared before returning.
int obj_page_object_blocks(ZkEngineContext* ctx, const ObjPageEntry* page, uint32_t already, uint32_t* lengths,
                           uint32_t* count) {
  if (!ctx || !page || !lengths || !count) return ZK_ERR_GENERAL;
  ObjFlow f{};
  int r = obj_read_page_object(ctx, page, &f);
  if (r == ZK_OK) {
    if (f.record_type == 784) {
      uint32_t n = f.structure == 785 ? f.block_count - 1 : f.block_count;
      bool listed = already + n < 100;
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = f.structure == 785 ? i + 2 : i + 1;
        uint32_t start = 0;
        uint32_t next = 0;
        if (f.structure == 785) {
          start = f.blocks[k]->start;
          next = start + f.blocks[k]->length;
        } else {
          uint32_t entry = f.structure == 786 ? 9 : 12;
          if (starts_load(ctx, &f, static_cast<uint16_t>(k), entry, &start) != ZK_OK ||
              starts_load(ctx, &f, static_cast<uint16_t>(k + 1), entry, &next) != ZK_OK) {
            r = kBad;
            break;
          }
        }
        if (listed) lengths[1 + i] = next - start;
      }
      lengths[0] = *count = n;
    } else if (f.record_type == 789) {
      ObjFileRecord* image = nullptr;
      r = f.text_file ? obj_file_find_or_open(ctx, book_files(ctx), f.text_file, content_id(ctx), &image) : kBad;
      if (r == ZK_OK) {
        // An image flow counts as a single block as long as its file.
        lengths[1] = image->size;
        lengths[0] = *count = 1;
      }
    } else if (f.record_type == 791) {
      uint32_t n = f.frames.count;
      // Frames have no lengths of their own here, so each is entered as 1024.
      for (uint32_t i = 0; i < n && already + n < 100; ++i) lengths[1 + i] = 1024;
      lengths[0] = *count = n;
    } else if (f.record_type == 793) {
      ObjCursor c = f.flow_record;
      r = obj_region_flow_blocks(ctx, &c, page, lengths, count);
    }
  }
  obj_flow_clear(ctx, &f);
  return r == ZK_OK ? ZK_OK : kBad;
}

// Frees what the readers put into a flow and resets it, so it can be used or cleared again. It has
// to cope with flows left half read by a failure, and therefore goes by the pointers and counts
// that were actually set.
void obj_flow_clear(ZkEngineContext* ctx, ObjFlow* f) {
  if (!ctx || !f) return;
  ZkMemPool* p = pool_of(ctx);
  // Runs from 0 to block_count inclusive, as block 0 exists in indexed flows. Slots of blocks that
  // were not read are null and are passed over.
  for (uint32_t i = 0; f->blocks && i <= f->block_count; ++i) {
    if (ObjBlock* b = f->blocks[i]) {
      eng_pool_free(p, b->opening);
      eng_pool_free(p, b->closing);
      obj_action_list_free(ctx, b->actions);
      eng_pool_free(p, b->links);
      eng_pool_free(p, b);
    }
  }
  eng_pool_free(p, f->blocks);
  eng_pool_free(p, f->starts);
  eng_pool_free(p, f->start_known);
  eng_pool_free(p, f->prefix);
  eng_pool_free(p, f->text_file);
  eng_pool_free(p, f->groups);
  // The callback has to be in place before the tree is freed, as the nodes go back to the pool
  // through it.
  f->anchors.release = free_node;
  obj_tree_free(ctx, &f->anchors);
  if (f->links) {
    // Each target owns its points, so they are freed before the array that holds the targets.
    for (uint32_t i = 0; i < f->links->count; ++i) eng_pool_free(p, f->links->areas[i].target.points);
    eng_pool_free(p, f->links->areas);
    eng_pool_free(p, f->links);
  }
  obj_named_values_free(ctx, f->named);
  obj_region_set_free(ctx, f->regions);
  lay_region_table_free(ctx, f->region_table);
  eng_pool_free(p, f->media_file);
  eng_pool_free(p, f->sound_file);
  // Only the media file is released here. The block, anchor and frame file pointers are merely
  // dropped by the reset below.
  if (f->media_record) obj_file_release(ctx, f->media_record);
  eng_pool_free(p, f->frames.window);
  eng_pool_free(p, f->offsets.window);
  eng_pool_free(p, f->base_blocks);
  *f = ObjFlow{};
}
