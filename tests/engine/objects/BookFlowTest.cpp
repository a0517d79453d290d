// Page objects of written binary books as the base's flow records: the
// operation kind by flow type, inline blocks known at once, indexed blocks
// and block ends read on demand, failures that give everything back, and
// the style fitted to a flow's text regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/objects/BookFixture.h"
#include "tools/bookwriter/BookWriter.h"

namespace {

using zktools::BookFile;
using zktools::BookWriter;

class BookFlowTest : public zktest::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    doc_->content_kind = 1;
    baseline_ = f_.pool()->used;
  }
  void TearDown() override {
    obj_file_remove_all(ctx(), &doc_->book_files);
    BookFixture::TearDown();
  }
  // A one-page table whose page of kind lies at a label of file.
  void page(BookWriter& w, uint8_t kind, const std::string& file = "pages.bin", const std::string& label = "page") {
    kinds_[0] = kind;
    table_ = ObjPageTable{};
    table_.count = 1;
    table_.kinds = kinds_;
    table_.entries = &entry_;
    item_.page_table = &table_;
    ObjCursor c = at(w, file, label);
    entry_ = ObjPageEntry{&item_, 1, 0, c.file, c.offset, 0, 0};
  }
  ZkFlowRecord* create(int expected = 0) {
    ZkContentHeader* h = reinterpret_cast<ZkContentHeader*>(&item_);
    EXPECT_EQ(obj_page_object_create(ctx(), &item_, 0, &h), expected);
    return reinterpret_cast<ZkFlowRecord*>(h);
  }
  // The flow goes and with it everything it read; only the files' records
  // stay in the document's list until the teardown.
  void free_flow(ZkFlowRecord* f) {
    ASSERT_EQ(eng_flow_free(ctx(), f), 0);
    obj_file_remove_all(ctx(), &doc_->book_files);
    EXPECT_EQ(f_.pool()->used, baseline_);
  }

  uint32_t baseline_ = 0;
  uint8_t kinds_[1] = {};
  ObjPageTable table_{};
  ObjPageEntry entry_{};
};

// A 390 object record leading to the flow at "flow", with no named values
// and no link areas (a kind-2 flow has one record before them).
void object390(BookFile& p, bool search_page) {
  p.label("page").begin(390).ref("OB", 7).location("", "flow");
  if (search_page) p.empty_record();
  else p.begin(305).u32(0).end();
  p.begin(513).u8(0).u8(0).u16(0).end();
  p.end();
}

void text_flow_head(BookFile& p, uint16_t type) {
  p.label("flow").begin(type).block16().file_name("text.xml").block16().empty_record();
  p.begin(64).u8(0).u8(0).u8(0).end();
}

TEST_F(BookFlowTest, PageObjectsBecomeFlowRecordsOfTheirKind) {
  struct Case {
    const char* name;
    uint8_t page_kind;
    uint8_t op_kind;
  } cases[] = {{"text flow 784", 1, 1}, {"region flow 793", 1, 1}, {"search page 789", 2, 2}, {"media 791", 8, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    BookWriter w;
    w.file("text.xml").raw("abcdefghij");
    BookFile& p = w.file("pages.bin");
    const std::string name = k.name;
    if (name.find("791") != std::string::npos) {
      p.label("page").begin(390).ref("OB", 7).location("", "flow").end();
      p.label("flow").begin(791).block16().location("movie.bin", "body").empty_record().end();
      w.file("movie.bin").label("body").begin(1088).u16(1).u32(0).zeros(3).u8(0).zeros(2).block16().zeros(4);
      w.file("movie.bin").block16().zeros(4).end();
    } else if (name.find("793") != std::string::npos) {
      object390(p, false);
      p.label("flow").begin(793).block16().file_name("text.xml").block16(2).location("", "regions").block16();
      p.empty_record().begin(64).u8(0).u8(0).u8(0).end();
      p.begin(785).u16(1).u32(0).u32(9).str("").str("").u16(0).end();
      p.end();
      p.label("regions").begin(1104).zeros(4).empty_record().u8(1).u16(100).u16(50).u8(1).u32(0).end();
    } else if (name.find("789") != std::string::npos) {
      object390(p, true);
      text_flow_head(p, 789);
      p.end();
    } else {
      object390(p, false);
      text_flow_head(p, 784);
      p.begin(785).u16(1).u32(0).u32(9).str("<t>").str("</t>").u16(0).end();
      p.end();
    }
    serve(w);
    page(w, k.page_kind);
    ZkFlowRecord* f = create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->header.op_kind, k.op_kind);
    EXPECT_EQ(f->header.kind_flags, 1);
    EXPECT_EQ(f->header.owner, &item_);
    ASSERT_NE(f->book_flow, nullptr);
    EXPECT_EQ(f->header.body, f->book_flow);
    EXPECT_EQ(f->book_flow->object_id, 7u);
    // Only a text flow's blocks are the base's.
    EXPECT_EQ(f->block_count, name.find("784") != std::string::npos ? 1 : 0);
    free_flow(f);
  }
}

TEST_F(BookFlowTest, InlineBlocksIndexTheFlowsText) {
  zktest::book_files = zktools::write_sample_book();
  ASSERT_EQ(obj_book_open(ctx(), doc_.get()), 0);
  const char* texts[] = {"<b>One</b>", "<i>Two</i>", "Three!"};
  // The second round finds the files' records and windows of the first in
  // the document's list: each flow then gives back all it took.
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    if (i == 3) baseline_ = f_.pool()->used;
    ZkContentHeader* h = nullptr;
    ASSERT_EQ(obj_page_object_create(ctx(), &item_, i % 3, &h), 0);
    auto* f = reinterpret_cast<ZkFlowRecord*>(h);
    ASSERT_EQ(f->flow_kind, 785);
    ASSERT_EQ(f->block_count, 1);
    // Known without a loader call: the inline blocks came with the flow.
    ASSERT_NE(f->blocks[0], nullptr);
    const BlockRecord* b = f->blocks[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->bytes) + b->start, b->length), texts[i % 3]);
    EXPECT_EQ(f->block_ends[0], b->start + b->length);
    // The only block starts and ends its group; a page of a separate list
    // has no display flags, so it steps and pages nowhere.
    EXPECT_EQ(b->flags, 0x07);
    int32_t where = 9;
    EXPECT_EQ(eng_flow_compare_position(ctx(), f, b->start, 1, &where), 0);
    EXPECT_EQ(where, 0);
    EXPECT_EQ(eng_flow_release(ctx(), f), 0);
    EXPECT_EQ(f->book_flow, nullptr);
    eng_pool_free(f_.pool(), f);
    if (i >= 3) {
      EXPECT_EQ(f_.pool()->used, baseline_);
    }
  }
  obj_book_data_free(ctx(), doc_.get());
}

// A flow released while its entry keeps it is read again into the same
// record; only a binary book's flows held by an entry are read so.
TEST_F(BookFlowTest, AReleasedFlowIsReadAgainIntoItsRecord) {
  zktest::book_files = zktools::write_sample_book();
  ASSERT_EQ(obj_book_open(ctx(), doc_.get()), 0);
  ZkContentHeader* h = nullptr;
  ASSERT_EQ(obj_page_object_create(ctx(), &item_, 1, &h), 0);
  auto* f = reinterpret_cast<ZkFlowRecord*>(h);
  ItemEntry* kept_entries = item_.entries;
  const int32_t kept_count = item_.entry_count;
  std::vector<ItemEntry> entries(6, ItemEntry{doc_item_placeholder(), 0, 0, -1, 0, {}});
  entries[1].record = h;
  item_.entries = entries.data();
  item_.entry_count = static_cast<int32_t>(entries.size());
  auto text = [&]() {
    const BlockRecord* b = f->blocks ? f->blocks[0] : nullptr;
    return b ? std::string(reinterpret_cast<const char*>(f->bytes) + b->start, b->length) : std::string();
  };

  EXPECT_EQ(eng_part_ensure_header(ctx(), h), 0);  // loaded: nothing to do
  void* body = h->body;
  EXPECT_EQ(eng_flow_release(ctx(), f), 0);
  ASSERT_EQ(h->body, nullptr);
  doc_->content_kind = 2;  // not read page by page
  EXPECT_EQ(eng_part_ensure_header(ctx(), h), 0);
  EXPECT_EQ(h->body, nullptr);
  doc_->content_kind = 1;
  EXPECT_EQ(eng_part_ensure_header(ctx(), h), 0);
  ASSERT_NE(h->body, nullptr);
  EXPECT_EQ(f->book_flow, h->body);
  EXPECT_EQ(h->op_kind, 1);
  EXPECT_EQ(text(), "<i>Two</i>");
  body = h->body;
  EXPECT_EQ(eng_part_ensure_header(ctx(), h), 0);
  EXPECT_EQ(h->body, body);

  // An entry past the page table is refused and leaves nothing behind.
  EXPECT_EQ(eng_flow_release(ctx(), f), 0);
  entries[1].record = doc_item_placeholder();
  entries[5].record = h;
  const uint32_t used = f_.pool()->used;
  EXPECT_EQ(eng_part_ensure_header(ctx(), h), ZK_ERR_GENERAL);
  EXPECT_EQ(h->body, nullptr);
  EXPECT_EQ(f_.pool()->used, used);
  // A flow no entry holds, and no flow at all.
  entries[5].record = doc_item_placeholder();
  EXPECT_EQ(eng_part_ensure_header(ctx(), h), 0);
  EXPECT_EQ(h->body, nullptr);
  EXPECT_EQ(eng_part_ensure_header(ctx(), nullptr), ZK_ERR_GENERAL);

  item_.entries = kept_entries;
  item_.entry_count = kept_count;
  eng_pool_free(f_.pool(), f);
  obj_book_data_free(ctx(), doc_.get());
}

// A 786/792 flow of 300 blocks 10 apart from 9, its page, index and text in
// one file pair.
void indexed_book(BookWriter& w, uint16_t type) {
  w.file("text.xml").raw(std::string(9 + 3000 + 5, 'x'));
  w.file("anchors.bin").label("anchors").begin(788).u16(0).end();
  BookFile& p = w.file("blocks.bin");
  p.label("page").begin(387).ref("OB", 9).location("", "flow").block16().u8(0).empty_record();
  p.u8(0).empty_record().empty_record();
  p.begin(305).u32(0).end();
  p.zeros(8);
  p.begin(513).u8(0).u8(0).u16(0).end();
  p.end();
  text_flow_head(p, 784);
  p.begin(type).str("blocks.bin").u32(9).u16(300);
  for (uint32_t i = 0; i < 300; ++i) {
    p.u32(9 + 10 * i).u32(0).u8(i == 0 ? 0x04 : 0);
    if (type == 792) p.u16(0).u8(0);
  }
  p.u32(9 + 3000 + 4);
  p.location("anchors.bin", "anchors").u8(1).u8(0);
  p.end();
  p.end();
}

TEST_F(BookFlowTest, IndexedBlocksAndTheirEndsLoadOnDemand) {
  for (uint16_t type : {uint16_t(786), uint16_t(792)}) {
    SCOPED_TRACE(type);
    SetUp();
    BookWriter w;
    indexed_book(w, type);
    serve(w);
    page(w, 1, "blocks.bin");
    ZkFlowRecord* f = create();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->flow_kind, type);
    ASSERT_EQ(f->block_count, 300);
    EXPECT_EQ(f->blocks[149], nullptr);
    // A position in block 227 (entries across the index's window edges):
    // found by bisection over blocks and ends read as they are needed.
    EXPECT_EQ(eng_flow_find_block(ctx(), f, 9 + 2260 + 3, 1, 301), 227);
    EXPECT_EQ(f->block_ends[226], 9 + 2270);
    BlockRecord* b = eng_flow_block_at(ctx(), f, 114);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->start, 9 + 1130);
    EXPECT_EQ(b->length, 10);
    EXPECT_EQ(eng_flow_block_at(ctx(), f, 1)->flags, 0x04);
    // The last block runs to the end value.
    EXPECT_EQ(eng_flow_block_at(ctx(), f, 300)->length, 15);
    EXPECT_EQ(eng_flow_block_at(ctx(), f, 301), nullptr);
    EXPECT_EQ(f->bytes_length, 9u + 3000 + 5);
    free_flow(f);
  }
}

TEST_F(BookFlowTest, BrokenPagesLeaveNothingBehind) {
  struct Case {
    const char* name;
    int result;
  } cases[] = {{"no page table", -255}, {"page past the table", -255}, {"text shorter than the blocks", -194},
               {"unknown object record", -194}, {"block past the base's positions", -194}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    const std::string name = k.name;
    BookWriter w;
    w.file("text.xml").raw(name == "text shorter than the blocks" ? "abc" : "abcdefghij");
    BookFile& p = w.file("pages.bin");
    if (name == "unknown object record") {
      p.label("page").begin(391).ref("OB", 7).end();
    } else {
      object390(p, false);
      text_flow_head(p, 784);
      uint32_t start = name == "block past the base's positions" ? 0x7FFFFFF0u : 0;
      p.begin(785).u16(1).u32(start).u32(start + 0x20).str("").str("").u16(0).end();
      p.end();
    }
    serve(w);
    page(w, 1);
    if (name == "no page table") item_.page_table = nullptr;
    ZkContentHeader* h = nullptr;
    EXPECT_EQ(obj_page_object_create(ctx(), &item_, name == "page past the table" ? 1 : 0, &h), k.result);
    EXPECT_EQ(h, nullptr);
    obj_file_remove_all(ctx(), &doc_->book_files);
    EXPECT_EQ(f_.pool()->used, baseline_);
  }
  // The base's loaders refuse flows that no book flow stands behind.
  ZkFlowRecord plain{};
  BlockRecord* none[1] = {};
  int32_t ends[1] = {};
  plain.block_count = 1;
  plain.blocks = none;
  plain.block_ends = ends;
  EXPECT_EQ(obj_flow_block_load(ctx(), &plain, 1), -255);
  EXPECT_EQ(obj_flow_position_load(ctx(), &plain, 1), -255);
}

TEST_F(BookFlowTest, TopStyleTakesTheFirstTextRegionsExtent) {
  BookWriter w;
  BookFile& f = w.file("r.bin");
  f.label("regions").begin(1104).zeros(4).empty_record().u8(3);
  f.u16(30).u16(40).u8(3).u32(0).u16(100).u16(50).u8(1).u32(0).u16(8).u16(9).u8(1).u32(0).end();
  f.label("objects").begin(1104).zeros(4).empty_record().u8(1).u16(30).u16(40).u8(3).u32(0).end();
  serve(w);
  struct Case {
    const char* label;
    uint32_t writing_mode;
    int16_t measure;
    int32_t texts;
  } cases[] = {{"regions", 1, 100, 2}, {"regions", 0, 50, 2}, {"objects", 1, 777, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.label) + (k.writing_mode ? " horizontal" : " vertical"));
    ObjCursor c = at(w, "r.bin", k.label);
    ObjFlow flow{};
    flow.display_flags = 0x01;
    ASSERT_EQ(obj_read_region_set(ctx(), &c, &flow), 0);
    ASSERT_EQ(obj_regions_build(ctx(), &flow), 0);
    doc_->writing_mode = k.writing_mode;
    StyleState style{};
    style.measure = 777;
    int32_t texts = -1;
    ASSERT_EQ(obj_region_style_setup(ctx(), flow.region_table, &style, doc_.get(), 0, 10, &texts), 0);
    EXPECT_EQ(style.measure, k.measure);
    EXPECT_EQ(texts, k.texts);
    EXPECT_EQ(obj_region_style_setup(ctx(), nullptr, &style, doc_.get(), 0, 10, &texts), -255);
    obj_flow_clear(ctx(), &flow);
  }
}

}  // namespace
