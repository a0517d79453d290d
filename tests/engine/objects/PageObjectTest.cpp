// Page objects and their flows: inline block flags, block index windows,
// the tag prefix, anchors by hash, windowed offset tables, link targets,
// block texts with actions and links, page block lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/objects/BookFixture.h"
#include "tools/bookwriter/BookWriter.h"

namespace {

using zktools::BookFile;
using zktools::BookWriter;

// The fields of a text flow record up to its block structure.
void flow_head(BookFile& f, uint16_t type = 784) {
  // The flow record is left open: the caller appends a block structure, inline or as an index, and
  // closes it with end(). The 0x5A in the nested record is what the flow's option must read back
  // as.
  f.label("flow").begin(type).block16(1).file_name("text.xml").block16().empty_record();
  f.begin(64).u8(0).u8(0).u8(0x5A).end();
}

// A 785 structure of n blocks of 10 positions, with inline anchors.
void inline_blocks(BookFile& f, uint16_t n, const std::vector<uint32_t>& anchors = {}) {
  // Both positions of a block are inclusive, so block i runs from 10 * i to 10 * i + 9 and its
  // length must come out as 10. Each anchor gets twice its id as position and 7 as value, so id
  // 258 is expected at 516.
  f.begin(785).u16(n);
  for (uint32_t i = 0; i < n; ++i) f.u32(10 * i).u32(10 * i + 9).str("<p>").str("</p>");
  f.u16(static_cast<uint16_t>(anchors.size()));
  for (uint32_t id : anchors) f.ref("CR", id).u32(id * 2).u32(7);
  f.end();
}

// An anchor table of 8- or 10-byte entries: ids in table order, and the
// groups each id's hash falls in, as the writer of the index would.
void anchor_table(BookFile& f, uint16_t type, const std::vector<uint32_t>& ids) {
  // Entries are 8 bytes for type 788 and 10 for type 4884, whose extra 0xEEEE sits between id and
  // position. A reader that used the wrong layout would get a position other than id + 1000.
  f.label("anchors").begin(type).u16(0);
  for (uint32_t id : ids) {
    f.u32(id);
    if (type == 4884) f.u16(0xEEEE);
    f.u32(id + 1000);
  }
  f.end();
}
void anchor_ref(BookFile& f, const std::string& file, const std::vector<uint32_t>& ids) {
  // Each id gets a group of its own: its hash, then k twice, as the group covers the single table
  // entry k. The ids must come in the same order as in anchor_table, and the count is one byte, so
  // at most 255 fit.
  f.location(file, "anchors").u8(1).u8(static_cast<uint8_t>(ids.size()));
  for (uint16_t k = 0; k < ids.size(); ++k) f.u8(obj_anchor_hash(ids[k])).u16(k).u16(k);
}

// A 786/792 index of n blocks starting 10 apart from first.
void block_index(BookFile& f, uint16_t type, uint16_t n, uint32_t prefix, uint32_t first,
                 const std::vector<uint32_t>& ids) {
  // An entry holds start, data offset and flags in 9 bytes; type 792 adds three more. The one-byte
  // flags wrap, so entry 256 has 0 again. After the entries comes one more position, the inclusive
  // end of the last block: that block runs from first + 10 * (n - 1) to first + 10 * n + 4, which
  // makes it 15 long where the others are 10.
  f.begin(type).str("blocks.bin").u32(prefix).u16(n);
  for (uint32_t i = 0; i < n; ++i) {
    f.u32(first + 10 * i).u32(0x1000 + i).u8(static_cast<uint8_t>(i));
    if (type == 792) f.u16(static_cast<uint16_t>(i * 3)).u8(0x7);
  }
  f.u32(first + 10 * n + 4);
  anchor_ref(f, "anchors.bin", ids);
  f.end();
}

// Builds page entries over a served book. The one-page table lives in the fixture and the item
// only points at it, so nothing of it is taken from the pool.
class PageObjectTest : public zktest::BookFixture {
 protected:
  // A page entry of kind at a label of pages.bin.
  ObjPageEntry* page(BookWriter& w, uint8_t kind, uint8_t flags = 0, const std::string& label = "page") {
    // There is a single entry_: a second call overwrites what the first returned. The book must be
    // served before, because the entry takes its file and offset from a cursor into it.
    kinds_[0] = kind;
    table_.count = 1;
    table_.kinds = kinds_;
    table_.entries = &entry_;
    item_.page_table = &table_;
    ObjCursor c = at(w, "pages.bin", label);
    entry_ = ObjPageEntry{&item_, 1, 0, c.file, c.offset, 0, flags};
    return &entry_;
  }
  // A 387 object record whose flow lies at the "flow" label.
  void object387(BookFile& f, uint8_t display) {
    // The 387 record stays open after the named values, so the caller still has to write the link
    // areas and call end(). The value is written as the text "5" and is expected back as the
    // number 5.
    f.label("page").begin(387).ref("OB", 9).location("", "flow").block16().u8(0).empty_record();
    f.u8(display).empty_record().empty_record();
    f.begin(305).u32(1).str("glow").str("5").u8(0).u8(0).end();
  }
  // The second byte tells whether an action record follows and the last number counts the areas;
  // with both zero the list ends here.
  void no_links(BookFile& f) { f.begin(513).u8(0).u8(0).u16(0).end(); }

  // For tests that read one flow. Tests that loop use a local flow instead, so that every round
  // starts from a zeroed one.
  ObjFlow flow_{};
  uint8_t kinds_[1] = {};
  ObjPageTable table_{};
  ObjPageEntry entry_{};
};

// Blocks count from 1. A middle block has flags 0xF1; being first adds 0x04 and being last adds
// 0x02, which gives 0xF5 and 0xF3 for display 0x01. Display 0x03 takes 0xA0 off the first block,
// leaving 0x55. Display 0x04 does the same and also takes 0x50 off the last, leaving 0xA3.
TEST_F(PageObjectTest, InlineBlockFlagsFollowTheDisplayFlags) {
  struct Case {
    uint8_t display;
    uint8_t first;
    uint8_t last;
  } cases[] = {{0x03, 0x55, 0xF3}, {0x04, 0x55, 0xA3}, {0x01, 0xF5, 0xF3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // GoogleTest calls SetUp once per test, so each further round has to call it again to start
    // from a fresh fixture before it serves its own book.
    SetUp();
    BookWriter w;
    BookFile& f = w.file("pages.bin");
    object387(f, c.display);
    no_links(f);
    f.end();
    w.file("text.xml").raw("text");
    flow_head(f);
    inline_blocks(f, 3, {258, 4});
    f.end();
    serve(w);
    ObjFlow flow{};
    ASSERT_EQ(obj_read_page_object(ctx(), page(w, 1), &flow), 0);
    ASSERT_EQ(flow.block_count, 3);
    EXPECT_EQ(flow.blocks[1]->flags, c.first);
    EXPECT_EQ(flow.blocks[2]->flags, 0xF1);
    EXPECT_EQ(flow.blocks[3]->flags, c.last);
    EXPECT_EQ(flow.blocks[2]->length, 10u);
    EXPECT_EQ(flow.option, 0x5A);
    EXPECT_STREQ(flow.text_file, "text.xml");
    EXPECT_EQ(flow.object_id, 9u);
    // Flag bit 1 drops the object's named values.
    if (c.display & 0x02) {
      EXPECT_EQ(flow.named, nullptr);
    } else {
      ASSERT_NE(flow.named, nullptr);
      EXPECT_EQ(flow.named->entries[0].value, 5);
    }
    // Inline anchors are in the tree without any table.
    AnchorNode* node = nullptr;
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 258, &node), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position, 516);
    EXPECT_EQ(node->value, 7);
    // An inline block has its tags from the structure itself, so asking for its text must succeed
    // and leave them as they are.
    ASSERT_EQ(obj_read_block_text(ctx(), &flow, flow.blocks[2]), 0);
    EXPECT_STREQ(flow.blocks[2]->opening, "<p>");
    obj_flow_clear(ctx(), &flow);
  }
}

TEST_F(PageObjectTest, InlineStructureWithoutBlocksFails) {
  BookWriter w;
  BookFile& f = w.file("pages.bin");
  flow_head(f);
  f.begin(785).u16(0).u16(0).end();
  f.end();
  serve(w);
  ObjCursor c = at(w, "pages.bin", "flow");
  // The kind is set by hand because the flow reader is called directly and not through
  // obj_read_page_object.
  flow_.kind = 1;
  EXPECT_EQ(obj_read_text_flow(ctx(), &c, &flow_), -255);
  // A failed read may leave a partly filled flow, so it is cleared like one that was read in full.
  obj_flow_clear(ctx(), &flow_);
}

// An index of 300 entries (2700 bytes of 9-byte entries, 3600 of 12-byte
// ones): starts and block records across the 1024-byte windows.
TEST_F(PageObjectTest, BlockIndexAcrossWindowEdges) {
  for (uint16_t type : {uint16_t(786), uint16_t(792)}) {
    SCOPED_TRACE(type);
    SetUp();
    BookWriter w;
    BookFile& f = w.file("blocks.bin");
    w.file("text.xml").raw("<x><s><t>body");
    w.file("anchors.bin");
    anchor_table(w.file("anchors.bin"), 788, {1});
    flow_head(f);
    block_index(f, type, 300, 3, 9, {1});
    f.end();
    serve(w);
    ObjCursor c = at(w, "blocks.bin", "flow");
    ObjFlow flow{};
    flow.kind = 1;
    ASSERT_EQ(obj_read_text_flow(ctx(), &c, &flow), 0);
    // The cursor must end behind the whole flow record, including the closing position and the
    // anchor groups that follow the entries.
    EXPECT_EQ(c.offset, c.file->size);
    // P = 3 < S1 = 9: the prefix is the text's bytes 3 to 9.
    EXPECT_STREQ(flow.prefix, "<s><t>");
    EXPECT_STREQ(flow.blocks[0]->closing, "<s><t></t></s>");
    EXPECT_EQ(flow.blocks[0]->length, 4u);
    // The index type picks the readers: 9-byte entries for 786, 12-byte entries for 792. Both
    // pairs must give the same starts and lengths.
    auto starts = type == 786 ? obj_block_starts_load9 : obj_block_starts_load12;
    auto read = type == 786 ? obj_block_read9 : obj_block_read12;
    // Entries that straddle a window edge, backwards and forwards.
    for (uint16_t i : {uint16_t(300), uint16_t(114), uint16_t(113), uint16_t(2), uint16_t(227), uint16_t(228)}) {
      // Counted from the first entry, 9-byte entry 114 covers bytes 1017 to 1025 and entry 228
      // covers 2043 to 2051, so each spans a multiple of 1024. Going from 300 back to 2 and up
      // again makes the window move both ways.
      uint32_t start = 0;
      ASSERT_EQ(starts(ctx(), &flow, i, &start), 0) << i;
      EXPECT_EQ(start, 9u + 10 * (i - 1)) << i;
    }
    // Reading in order also takes the 12-byte entries over their edges: block 86 covers bytes 1020
    // to 1031.
    for (uint16_t i = 1; i <= 300; ++i) {
      ASSERT_EQ(read(ctx(), &flow, i), 0) << i;
      ObjBlock* b = flow.blocks[i];
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->start, 9u + 10 * (i - 1));
      // The last block has no following start, so its length comes from the closing position: 3013
      // - 2999 + 1 = 15.
      EXPECT_EQ(b->length, i == 300 ? 15u : 10u) << i;
      EXPECT_EQ(b->data_offset, 0x1000u + i - 1);
      EXPECT_EQ(b->flags, static_cast<uint8_t>(i - 1));
      if (type == 792) {
        EXPECT_EQ(b->value16, (i - 1) * 3);
        EXPECT_EQ(b->value8, 7);
      }
    }
    uint32_t out = 0;
    // 300 blocks have 301 stored positions, the last being the closing one. The first index past
    // the end is therefore 302 for starts but 301 for blocks.
    EXPECT_EQ(starts(ctx(), &flow, 302, &out), -252);
    EXPECT_EQ(read(ctx(), &flow, 301), -252);
    obj_flow_clear(ctx(), &flow);
  }
}

TEST_F(PageObjectTest, PrefixIsTagWhenTextStartsAtIt) {
  BookWriter w;
  BookFile& f = w.file("blocks.bin");
  w.file("text.xml").raw("0123456789");
  anchor_table(w.file("anchors.bin"), 788, {});
  flow_head(f);
  // The prefix position equals the first start, 100, so there are no bytes between them to take.
  // The text is only 10 bytes long, which shows that the tag does not come from there.
  block_index(f, 786, 2, 100, 100, {});
  f.end();
  serve(w);
  ObjCursor c = at(w, "blocks.bin", "flow");
  flow_.kind = 1;
  ASSERT_EQ(obj_read_text_flow(ctx(), &c, &flow_), 0);
  EXPECT_STREQ(flow_.prefix, "<t>");
  obj_flow_clear(ctx(), &flow_);
}

TEST_F(PageObjectTest, AnchorsByHashGroup) {
  // The hash is the low byte of id * 11 + (id >> 24) * 3 + (id >> 8) * 7 + (id >> 16) * 5. For 258
  // that is 2838 + 0 + 7 + 0 = 2845, and 2845 - 11 * 256 = 29.
  EXPECT_EQ(obj_anchor_hash(258), 29);
  EXPECT_EQ(obj_anchor_hash(0xFFFFFFFFu), static_cast<uint8_t>((0xFFFFFFFFull * 11 + 0xFF * 3 + 0xFFFFFF * 7 +
                                                                0xFFFF * 5) % 256));
  for (uint16_t type : {uint16_t(788), uint16_t(4884)}) {
    SCOPED_TRACE(type);
    SetUp();
    BookWriter w;
    std::vector<uint32_t> ids = {5, 258, 77, 100000};
    anchor_table(w.file("anchors.bin"), type, ids);
    BookFile& f = w.file("blocks.bin");
    w.file("text.xml").raw("abc");
    flow_head(f);
    block_index(f, 786, 1, 0, 0, ids);
    f.end();
    serve(w);
    ObjCursor c = at(w, "blocks.bin", "flow");
    ObjFlow flow{};
    flow.kind = 1;
    ASSERT_EQ(obj_read_text_flow(ctx(), &c, &flow), 0);
    EXPECT_EQ(flow.anchor_type, type);
    AnchorNode* node = nullptr;
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 258, &node), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position, 1258);
    AnchorNode* again = nullptr;
    // The first lookup keeps its node in the flow's tree; a second one must return that same node
    // and not add another for the id.
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 258, &again), 0);
    EXPECT_EQ(again, node);
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 100000, &node), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position, 101000);
    // An id with no group, and one whose group holds another id.
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 6, &node), 0);
    // Id 6 hashes to 66, while the groups are 55, 29, 79 and 143. An id that is not there is no
    // error: the call returns 0 and sets the node to null, so callers have to test both.
    EXPECT_EQ(node, nullptr);
    // Only the kind changes here, and the lookup is refused with -194 although 258 is already in
    // the tree. The kind is put back so that the flow is cleared as what it was read as.
    flow.kind = 2;
    EXPECT_EQ(obj_anchor_load(ctx(), &flow, 258, &node), -194);
    flow.kind = 1;
    obj_flow_clear(ctx(), &flow);
  }
}

TEST_F(PageObjectTest, OffsetTableWindows) {
  BookWriter w;
  BookFile& f = w.file("media.bin");
  f.label("table");
  for (uint32_t i = 0; i < 300; ++i) f.u32(i * 100);
  serve(w);
  ObjCursor c = at(w, "media.bin", "table");
  // The window starts out null and is allocated on the pool by the first lookup. The table has no
  // release call here, so the test frees the window itself at the end.
  ObjOffsetTable t{300, c.file, c.offset, 4, 300, nullptr};
  uint32_t v = 0;
  ASSERT_EQ(obj_offset_table_at(ctx(), &t, 299, &v), 0);
  EXPECT_EQ(v, 29900u);
  // A window holds 256 values. For index 299 it is placed so that it ends with the table, at 300 -
  // 256 = 44, and does not run past it.
  EXPECT_EQ(t.window_start, 44u);
  ASSERT_EQ(obj_offset_table_at(ctx(), &t, 10, &v), 0);
  EXPECT_EQ(v, 1000u);
  EXPECT_EQ(t.window_start, 0u);
  // Index 255 is the last value of the window at 0, so the window must stay where it is.
  ASSERT_EQ(obj_offset_table_at(ctx(), &t, 255, &v), 0);
  EXPECT_EQ(t.window_start, 0u);
  EXPECT_EQ(obj_offset_table_at(ctx(), &t, 300, &v), -194);
  ObjOffsetTable empty{0, c.file, c.offset, 4, 0, nullptr};
  EXPECT_EQ(obj_offset_table_at(ctx(), &empty, 0, &v), -194);
  eng_pool_free(f_.pool(), t.window);
}

TEST_F(PageObjectTest, LinkTargetForms) {
  BookWriter w;
  BookFile& f = w.file("links.bin");
  // The form decides which ids are present: 34 has page, object and anchor, 33 page and object, 2
  // object and anchor, 1 none. Coordinates are stored shifted left by 12 bits: 5 << 12 reads as 5,
  // and 0xFFFFF000 becomes 0xFFFFF, whose low 16 bits are -1.
  f.label("34").begin(531).u8(34).ref("PG", 1).ref("OB", 2).ref("CR", 3).u16(1).u32(5 << 12).u32(0xFFFFF000u).u8(4).end();
  f.label("33").begin(531).u8(33).ref("PG", 1).ref("OB", 2).u16(0).u8(1).end();
  f.label("2").begin(531).u8(2).ref("OB", 2).ref("CR", 3).u16(0).u8(2).end();
  f.label("1").begin(531).u8(1).raw("junk").end();
  serve(w);
  struct Case {
    const char* label;
    uint32_t page, object, anchor;
    uint8_t shape;
  } cases[] = {{"34", 1, 2, 3, 4}, {"33", 1, 2, 0, 1}, {"2", 0, 2, 3, 2}, {"1", 0, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    ObjCursor c = at(w, "links.bin", k.label);
    // Zeroed for every case, since ids that a form does not carry are expected to be 0.
    ObjLinkTarget t{};
    ASSERT_EQ(obj_read_link_target(ctx(), &c, &t), 0);
    EXPECT_EQ(t.page_id, k.page);
    EXPECT_EQ(t.object_id, k.object);
    EXPECT_EQ(t.anchor_id, k.anchor);
    EXPECT_EQ(t.shape, k.shape);
    if (std::string(k.label) == "34") {
      ASSERT_EQ(t.point_count, 1);
      EXPECT_EQ(t.points[0], 5);
      EXPECT_EQ(t.points[1], static_cast<int16_t>(0xFFFFF));
    }
    // Form 1 stops after its form byte.
    if (std::string(k.label) == "1") {
      // Six bytes of record head and the form byte make 7; the four bytes of junk behind them stay
      // unread.
      EXPECT_EQ(c.offset, w.file("links.bin").offset_of("1") + 7);
    }
    // The points belong to whoever asked for the target, so each case releases its own.
    eng_pool_free(f_.pool(), t.points);
  }
}

// A block text with an action, and link areas with targets.
TEST_F(PageObjectTest, BlockTextActionsAndLinkAreas) {
  BookWriter w;
  w.file("text.xml").raw("<s><t>0123456789");
  anchor_table(w.file("anchors.bin"), 788, {});
  BookFile& f = w.file("blocks.bin");
  flow_head(f);
  block_index(f, 786, 1, 0, 6, {});
  f.end();
  BookFile& t = w.file("texts.bin");
  // The action names page 3 and anchor 258; the text record below reaches it through a location
  // and does not contain it.
  t.label("jump").begin(665).block16().u8(0).ref("PG", 3).block16(2).zeros(4).u8(1).ref("CR", 258).u8(0).end();
  t.label("text").begin(787).str("<a>").str("</a>").u16(1).u8(0).location("", "jump").u16(1);
  t.location("", "area").end();
  t.label("area").begin(514).zeros(9).u32(4).zeros(2).location("", "target").zeros(4).u32(0xA1).u16(0).end();
  t.label("target").begin(531).u8(33).ref("PG", 3).ref("OB", 4).u16(0).u8(0).end();
  // The 1 in the second byte announces the 521 action record, and the last number announces one
  // area. The list is still open at this point, so the area2 record written next becomes its
  // element, and the final end() closes the list.
  t.label("list").begin(513).u8(0).u8(1).begin(521).u16(0).u16(0).end().u16(1);
  t.label("area2").begin(514).zeros(9).u32(0).zeros(2).location("", "target").u16(0).end();
  t.end();
  serve(w);
  ObjCursor c = at(w, "blocks.bin", "flow");
  flow_.kind = 1;
  ASSERT_EQ(obj_read_text_flow(ctx(), &c, &flow_), 0);
  ASSERT_EQ(obj_block_read9(ctx(), &flow_, 1), 0);
  ObjBlock* b = flow_.blocks[1];
  ObjCursor texts = at(w, "texts.bin", "text");
  // The index gave this block the offset 0x1000, where nothing was written. Offset and file are
  // redirected together, because the offset only has meaning within block_file.
  b->data_offset = texts.offset;
  flow_.block_file = texts.file;
  ASSERT_EQ(obj_read_block_text(ctx(), &flow_, b), 0);
  // The opening tags are the flow's prefix followed by the block's own <a>, so the flow has to be
  // read before its block texts.
  EXPECT_STREQ(b->opening, "<s><t><a>");
  EXPECT_STREQ(b->closing, "</a></t>");
  ASSERT_NE(b->actions, nullptr);
  ASSERT_EQ(b->actions->count, 1);
  EXPECT_EQ(b->actions->elements[0].type, 665);
  EXPECT_EQ(b->actions->elements[0].page_id, 3u);
  EXPECT_EQ(b->actions->elements[0].anchor_id, 258u);
  ASSERT_EQ(b->link_count, 1);
  // The block's links are kept as places only: the cursor stands at the area record, which has not
  // been parsed yet. The list reader below goes further and follows each area to its target.
  EXPECT_EQ(b->links[0].offset, w.file("texts.bin").offset_of("area"));
  // The link-area list: its own action cursor and one area with a target.
  ObjCursor lc = at(w, "texts.bin", "list");
  ObjLinkAreas* links = nullptr;
  ASSERT_EQ(obj_read_link_areas(ctx(), &lc, &links), 0);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->has_actions, 1);
  ASSERT_EQ(links->count, 1);
  EXPECT_EQ(links->areas[0].target.object_id, 4u);
  // One area that reads past its record is malformed.
  ObjCursor ac = at(w, "texts.bin", "area");
  ObjLinkAreas* one = nullptr;
  EXPECT_EQ(obj_read_link_areas(ctx(), &ac, &one), -194);
  obj_flow_clear(ctx(), &flow_);
}

// The count is one less than the number of blocks: 3 give 2 and 60 give 59. It is reported in any
// case, but the lengths are listed only while they fit with those already there: 40 + 59 = 99 are
// still listed, 50 + 59 = 109 are not.
TEST_F(PageObjectTest, PageBlockLengths) {
  struct Case {
    uint16_t blocks;
    uint32_t already;
    uint32_t count;
    bool listed;
  } cases[] = {{3, 0, 2, true}, {60, 50, 59, false}, {60, 40, 59, true}};
  for (const Case& k : cases) {
    SetUp();
    BookWriter w;
    BookFile& f = w.file("pages.bin");
    object387(f, 1);
    no_links(f);
    f.end();
    w.file("text.xml").raw("t");
    flow_head(f);
    inline_blocks(f, k.blocks);
    f.end();
    serve(w);
    // The 0xDEAD filler shows whether a slot was written. Slot 0 takes the count and the lengths
    // start at slot 1.
    std::vector<uint32_t> lengths(200, 0xDEAD);
    uint32_t count = 0;
    ASSERT_EQ(obj_page_object_blocks(ctx(), page(w, 1), k.already, lengths.data(), &count), 0);
    EXPECT_EQ(count, k.count);
    EXPECT_EQ(lengths[0], k.count);
    EXPECT_EQ(lengths[1], k.listed ? 10u : 0xDEADu);
  }
}

TEST_F(PageObjectTest, UnknownObjectRecordsFail) {
  BookWriter w;
  BookFile& f = w.file("pages.bin");
  // Record 391 fails at the page itself. Record 390 is accepted, but the 999 record it points to
  // is not, so the error has to come back up through the outer reader.
  f.label("page").begin(391).end();
  f.label("p390").begin(390).ref("OB", 1).location("", "bad").end();
  f.label("bad").begin(999).end();
  serve(w);
  EXPECT_EQ(obj_read_page_object(ctx(), page(w, 1), &flow_), -194);
  EXPECT_EQ(obj_read_page_object(ctx(), page(w, 1, 0, "p390"), &flow_), -194);
  obj_flow_clear(ctx(), &flow_);
}

}  // namespace

namespace {

// The writer's sample book: opened, and every page's object read.
class SampleBookTest : public zktest::BookFixture {};

TEST_F(SampleBookTest, OpensAndReadsEveryPage) {
  // The files have to be in place before the book is opened, and the baseline is taken before the
  // open so that it covers all that the open allocates.
  zktest::book_files = zktools::write_sample_book();
  uint32_t baseline = f_.pool()->used;
  ASSERT_EQ(obj_book_open(ctx(), doc_.get()), 0);
  ObjPageTable* t = item_.page_table;
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 3u);
  ASSERT_EQ(doc_->book_data->contents_count, 2u);
  EXPECT_EQ(doc_->book_data->contents[1].anchor_id, 258u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ObjFlow flow{};
    ASSERT_EQ(obj_read_page_object(ctx(), &t->entries[i], &flow), 0);
    EXPECT_EQ(flow.kind, 1);
    EXPECT_EQ(flow.object_id, 100 + i);
    ASSERT_EQ(flow.block_count, 1);
    ASSERT_EQ(obj_read_block_text(ctx(), &flow, flow.blocks[1]), 0);
    EXPECT_STREQ(flow.blocks[1]->opening, "<t>");
    // Only the first page has link areas, and only the last one has anchor 258; on the other pages
    // the lookup succeeds with a null node.
    EXPECT_EQ(flow.links != nullptr, i == 0);
    AnchorNode* node = nullptr;
    ASSERT_EQ(obj_anchor_load(ctx(), &flow, 258, &node), 0);
    EXPECT_EQ(node != nullptr, i == 2);
    obj_flow_clear(ctx(), &flow);
  }
  ObjFlow first{};
  ASSERT_EQ(obj_read_page_object(ctx(), &t->entries[0], &first), 0);
  ASSERT_EQ(first.links->count, 1);
  EXPECT_EQ(first.links->areas[0].target.page_id, 3u);
  // The first page's link names the anchor that the loop found on the last page.
  EXPECT_EQ(first.links->areas[0].target.anchor_id, 258u);
  EXPECT_EQ(first.blocks[1]->length, 10u);
  obj_flow_clear(ctx(), &first);
  // Everything the open and the reads took goes back with the book.
  obj_book_data_free(ctx(), doc_.get());
  // The files go last, since the page entries freed with the book data point at file records. The
  // pool gets back to its baseline only if each flow was cleared as well.
  obj_file_remove_all(ctx(), &doc_->book_files);
  EXPECT_EQ(f_.pool()->used, baseline);
}

}  // namespace

namespace {

// A link area whose target breaks after its points were taken: the list
// still owns them, so clearing the flow gives everything back.
class LinkAreaCleanupTest : public zktest::BookFixture {};

TEST_F(LinkAreaCleanupTest, TargetFailingAfterItsPointsIsReleasedWithTheList) {
  zktools::BookWriter w;
  zktools::BookFile& f = w.file("l.bin");
  f.label("list").begin(513).u8(0).u8(0).u16(1);
  // The area record itself is complete, so the failure can only come from the target it points to.
  f.begin(514).zeros(9).u32(0).zeros(2).location("", "target").zeros(8).end();
  f.end();
  // Two points, then the shape byte is missing: the record says so.
  f.label("target").begin(531).u8(2).ref("OB", 1).ref("CR", 2).u16(2).zeros(16).end();
  f.label("end");
  serve(w);
  ObjCursor c = at(w, "l.bin", "list");
  ObjFlow flow{};
  // Loading the file now puts its window into the pool before the count is taken; otherwise the
  // window would look like memory the list had kept.
  ASSERT_EQ(obj_file_load_whole(ctx(), c.file), 0);  // the window is the file's, not the list's
  uint32_t before = f_.pool()->used;
  EXPECT_EQ(obj_read_link_areas(ctx(), &c, &flow.links), -194);
  obj_flow_clear(ctx(), &flow);
  EXPECT_EQ(f_.pool()->used, before);
}

}  // namespace

namespace {

// A media object (791) and its media flow body (1088) in a file of its own.
class MediaObjectTest : public zktest::BookFixture {
 protected:
  // Bit 0x80 adds a colour and 0x40 a sound; 0x10 adds one more record, but only together with the
  // sound. The page leads to the body in two steps, from the 390 record to the 791 record and from
  // there into movie.bin.
  void write(zktools::BookWriter& w, uint8_t flags, const std::string& sound = "audio/mp3") {
    zktools::BookFile& m = w.file("movie.bin");
    m.label("body").begin(1088).u16(3).u32(100).u32(200).u32(300).zeros(3).u8(flags);
    if (flags & 0x80) m.colour(10, 20, 30);
    if (flags & 0x40) {
      m.str(sound).str("sound.mp3").empty_record();
      if (flags & 0x10) m.empty_record();
    }
    m.zeros(2).block16().zeros(4).block16().zeros(4).end();
    zktools::BookFile& p = w.file("pages.bin");
    p.label("page").begin(390).ref("OB", 5).location("", "media").end();
    p.label("media").begin(791).block16().location("movie.bin", "body").empty_record().end();
  }
  ObjPageEntry* page(zktools::BookWriter& w) {
    kinds_[0] = 8;
    table_ = ObjPageTable{};
    table_.count = 1;
    table_.kinds = kinds_;
    table_.entries = &entry_;
    item_.page_table = &table_;
    ObjCursor c = at(w, "pages.bin", "page");
    entry_ = ObjPageEntry{&item_, 1, 0, c.file, c.offset, 0, 0};
    return &entry_;
  }
  uint8_t kinds_[1] = {};
  ObjPageTable table_{};
  ObjPageEntry entry_{};
};

TEST_F(MediaObjectTest, FramesColourSoundAndBlockLengths) {
  zktools::BookWriter w;
  // All four high flag bits are set, yet media_flags is expected to keep just 0x20: the bits for
  // colour, sound and the extra record do not show up there.
  write(w, 0x80 | 0x40 | 0x20 | 0x10, "audio/3gpp2");
  serve(w);
  uint32_t before = f_.pool()->used;
  ObjFlow flow{};
  ASSERT_EQ(obj_read_page_object(ctx(), page(w), &flow), 0);
  EXPECT_EQ(flow.kind, 8);
  EXPECT_STREQ(flow.media_file, "movie.bin");
  EXPECT_EQ(flow.has_colour, 1);
  EXPECT_EQ(flow.colour[2], 30);
  EXPECT_EQ(flow.sound_kind, 2);
  EXPECT_STREQ(flow.sound_file, "sound.mp3");
  EXPECT_EQ(flow.media_flags, 0x20);
  ObjCursor frame{};
  ASSERT_EQ(obj_frame_offset(ctx(), &frame, &flow, 2), 0);
  // Frames count from 0, so index 2 is the third offset, 300, and index 3 is out of range. The
  // cursor refers to the flow's own file record and must not be used once the flow is cleared.
  EXPECT_EQ(frame.offset, 300u);
  EXPECT_EQ(frame.file, flow.media_record);
  EXPECT_EQ(obj_frame_offset(ctx(), &frame, &flow, 3), -194);
  obj_flow_clear(ctx(), &flow);
  uint32_t lengths[8] = {};
  uint32_t count = 0;
  ASSERT_EQ(obj_page_object_blocks(ctx(), &entry_, 0, lengths, &count), 0);
  // Each of the three frames counts as a block. Slot 0 is the count, so the last frame's length is
  // in slot 3.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(lengths[3], 1024u);
  // The object's private file record goes with it; only the page file's
  // record and window stay in the document.
  obj_file_remove_all(ctx(), &doc_->book_files);
  // At most, not equal: removing the files may also give back what they already held when the
  // count was taken.
  EXPECT_LE(f_.pool()->used, before);
}

TEST_F(MediaObjectTest, ShortBodyRestoresTheCursor) {
  zktools::BookWriter w;
  write(w, 0x40);
  // 6 bytes of record head, 2 for the frame count and 12 for the offsets make 20, so the body
  // breaks off before its flags. The cut has to come after write() and before the book is served.
  w.truncate("movie.bin", 20);
  serve(w);
  ObjFlow flow{};
  ObjCursor c = at(w, "pages.bin", "media");
  uint32_t start = c.offset;
  EXPECT_EQ(obj_read_media_object(ctx(), &c, &flow), -194);
  // On failure the cursor is back at the 791 record and the flow names no media file, so the
  // caller is not left halfway through the object.
  EXPECT_EQ(c.offset, start);
  EXPECT_EQ(flow.media_file, nullptr);
  obj_flow_clear(ctx(), &flow);
}

}  // namespace
