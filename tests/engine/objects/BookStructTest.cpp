// Opening binary books written by the book writer: both root forms, the
// page table, named values, style sizes, contents and the kind-4 table, and
// the malformed fields that must make the open fail.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/objects/BookFixture.h"
#include "tests/engine/support/EngineFixture.h"
#include "tools/bookwriter/BookWriter.h"

namespace {

using zktools::BookFile;
using zktools::BookWriter;

// What a 257 book is written with; each field a rule the tests vary.
struct Embedded {
  std::string charsets = "JIS X 0208:1997";
  // Bit 0x80 makes write_embedded write the width and height; bit 0x10, off here, would add three
  // more fields before the bib name.
  uint8_t flags = 0x80 | 0x40;
  // Signed so that a test can ask for a bad size: write_embedded casts it to 16 unsigned bits, so
  // -4 goes out as 0xFFFC and the open has to refuse it.
  int16_t width = 600;
  int16_t height = 800;
  // The low six bits of kind decide the layout: 0x43 & 0x3F is 3, and kinds 3 and 5 carry one more
  // 32-bit value. The length is written as 32 bits, though the page table keeps a 16-bit copy.
  struct Page {
    uint8_t kind;
    uint32_t length;
  };
  // Lengths 10, 20 and 30 give the starts 0, 10 and 30 and the total 60. The last page is of kind
  // 4, without which the 353 record is not read.
  std::vector<Page> pages = {{0, 10}, {0x43, 20}, {4, 30}};
  std::string text_size = "big";
  uint8_t direction = 1;
  uint32_t declared_pages = 0;  // non-zero: the count written instead of the real one
  std::string page_file = "pages.bin";
};

// Writes one 388 record in which just the text size and the direction vary; the other values are
// fixed because the style tests compare them one by one. Directions 0 to 4 open, 5 must fail.
void write_style(BookFile& f, const std::string& text_size, uint8_t direction = 2) {
  f.begin(388).u8(direction).u8(3).u8(2).str("small").str("maximum").str("big").str("").str("Mincho");
  // The byte 0x80 goes before a colour that is present, the 0 after the colour stands for an
  // absent second one. The tests read this back as has_colour_a 1 and has_colour_b 0.
  f.str(text_size).u8(2).u8(0x80).colour(255, 0, 0).u8(0).u8(2).u8(0).u8(9);
  f.str("a").str("b").str("c").end();
}

// Writes the root with the page list nested inside it, so one file holds everything but the page
// bytes. The calls follow the order of the fields in the record and must keep it. The labels mark
// the places where tests later overwrite bytes, so moving one changes what a fault hits.
void write_embedded(BookWriter& w, const Embedded& e) {
  BookFile& r = w.file("book.root");
  r.label("root").begin(257).str(e.charsets).u8(e.flags);
  if (e.flags & 0x80) r.u16(static_cast<uint16_t>(e.width)).u16(static_cast<uint16_t>(e.height));
  if (e.flags & 0x10) r.u8(2).block16(3).block16(0);
  r.file_name("bib.xml");
  // The declared count may differ from the pages really written below; that is how a test claims
  // 0x10000000 pages while three follow.
  r.label("list").begin(389).str(e.page_file).u32(e.declared_pages ? e.declared_pages : uint32_t(e.pages.size()));
  // Ids count from 1 and the offset and last byte are derived from them: the second page gets id
  // 2, offset 0x200 and closing byte 2, so a reader that slips by a field yields a value the tests
  // notice.
  uint32_t id = 1;
  for (const auto& p : e.pages) {
    r.u8(p.kind).ref("PG", id).u32(0x100 * id).u32(0).u32(p.length);
    if ((p.kind & 0x3F) == 3 || (p.kind & 0x3F) == 5) r.u32(0x10007);
    r.u8(static_cast<uint8_t>(id));
    ++id;
  }
  // The value is written as text, "12", and read back as the number 12; the 7 becomes the entry's
  // kind.
  r.begin(305).u32(1).str("speed").str("12").u8(0).u8(7).end();
  // Says that a style record follows; write_separate puts 0 here when it writes none.
  r.u8(1);
  write_style(r, e.text_size, e.direction);
  r.end();  // 389
  // One contents entry. Its closing 0 says no anchor references follow, and anchor_id then reads
  // as 0.
  r.begin(292).u16(1).str("").str("Opening").ref("PG", 1).u8(0).end();
  r.label("353").begin(353).u8(0).u8(0).u8(1).file_name("k4.bin").u8(1).relative("k4entry", "353");
  // Four flag bits are set and four file names follow, which the open puts in strings[0] to
  // strings[3], leaving strings[4] null. Changing the flags means changing the number of names
  // too.
  r.label("k4entry").u8(0x40 | 0x80 | 0x20 | 0x04).file_name("one").file_name("two").file_name("three");
  r.file_name("four").zeros(6).end();
  r.end();
  w.file("pages.bin").zeros(16);
}

// A 256 book: root, then the separate page list in list.bin.
void write_separate(BookWriter& w, bool style = false) {
  // The root holds no pages itself: its 288 record names list.bin and the label "list" in it, and
  // the open has to follow that reference to find the page table.
  BookFile& r = w.file("book.root");
  r.begin(256).block16(2).u8(0).block16().str("JIS X 0201").file_name("bib.xml").empty_record();
  // The record header takes six bytes, two of type and four of length, so this 1 lies at offset 6
  // from the label and the location's string starts at 7. Two faults below overwrite bytes by
  // these offsets.
  r.label("288").begin(288).u8(1).location("list.bin", "list").end();
  r.end();
  BookFile& l = w.file("list.bin");
  // Record 386 is nested in 385: the first plain end() below closes 386, and the contents record
  // 292 follows it inside 385.
  l.label("list").begin(385).begin(386).u8(0).empty_record();
  l.begin(305).u32(2).str("alpha").str("-3").u8(0).u8(1).str("beta").str("40").u8(0).u8(2).end();
  // The label comes after the count, so offset 0 from it is the tag of the first page's reference,
  // which the wrong-tag fault overwrites.
  l.u32(2).label("pages");
  for (uint32_t i = 0; i < 2; ++i)
    l.ref("PG", 10 + i).empty_record().block16(1).location("pages.bin", "p" + std::to_string(i)).empty_record();
  l.u8(style ? 1 : 0);
  if (style) write_style(l, "3dot");
  l.end();
  // The first entry ends in 0 and has no anchor. The second ends in 1 and two references follow,
  // of which the number of the second, 258, becomes its anchor_id.
  l.begin(292).u16(2).str("x").str("First").ref("PG", 10).u8(0);
  l.str("y").str("Second").ref("PG", 11).u8(1).ref("OB", 7).ref("CR", 258).end();
  l.end();
  // Eight bytes for each page put p1 at offset 8, the offset the second table entry is expected to
  // have.
  BookFile& p = w.file("pages.bin");
  p.label("p0").zeros(8).label("p1").zeros(8);
}

// Serves a written book to the engine and opens it into the fixture's document; the tests then
// look at the page table hung on the item and the book data hung on the document.
class BookStructTest : public zktest::BookFixture {
 protected:
  // Serving comes first because the open reads the files through the host; pokes and truncations
  // must therefore be made in the writer before this call. Returns the open's own result, 0 or a
  // negative code.
  int open(BookWriter& w) {
    serve(w);
    return obj_book_open(f_.ctx(), doc_.get());
  }
  ObjPageTable* pages() { return item_.page_table; }
  ObjBookData* book() { return doc_->book_data; }
};

// Follows the default book through the open: running sums for the starts, a masked kind, the
// contents, the named value and the kind-4 entry, each checked against what write_embedded wrote.
TEST_F(BookStructTest, EmbeddedListGivesStartsTotalKindsAndKindFourTable) {
  BookWriter w;
  write_embedded(w, {});
  ASSERT_EQ(open(w), 0);
  ObjPageTable* t = pages();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 3u);
  EXPECT_EQ(t->entries[0].start, 0u);
  EXPECT_EQ(t->entries[1].start, 10u);
  EXPECT_EQ(t->entries[2].start, 30u);
  EXPECT_EQ(t->total, 60u);
  EXPECT_EQ(t->lengths[2], 30);
  EXPECT_EQ(t->initial_lengths[1], 20);
  // Kind 0x43 is kind 3 by its low bits: its extra value is read (16 bits kept).
  EXPECT_EQ(t->kinds[1], 0x43);
  EXPECT_EQ(t->extra[1], 7);
  EXPECT_EQ(t->extra[0], 0);
  EXPECT_EQ(t->entries[1].id, 2u);
  EXPECT_EQ(t->entries[1].offset, 0x200u);
  // The byte that closes each page entry, written as the page's id, so 3 for the third page.
  EXPECT_EQ(t->entries[2].flags, 3);
  EXPECT_STREQ(t->entries[0].file->name, "pages.bin");
  EXPECT_STREQ(doc_->charsets, "JIS X 0208:1997");
  EXPECT_EQ(book()->header_mode, 2);
  EXPECT_EQ(book()->page_size[1], 800);
  EXPECT_EQ(book()->initial_page_size[0], 600);
  EXPECT_STREQ(book()->bib_name, "bib.xml");
  ASSERT_EQ(book()->contents_count, 1u);
  EXPECT_STREQ(book()->contents[0].title, "Opening");
  EXPECT_EQ(book()->contents[0].anchor_id, 0u);
  ASSERT_NE(book()->named, nullptr);
  EXPECT_EQ(book()->named->entries[0].value, 12);
  EXPECT_EQ(book()->named->entries[0].kind, 7);
  // The kind-4 page makes the 353 record count.
  EXPECT_EQ(book()->has_kind4, 1);
  ASSERT_EQ(book()->kind4_count, 1u);
  EXPECT_STREQ(book()->kind4_file, "k4.bin");
  ObjKind4Entry& k = book()->kind4[0];
  EXPECT_STREQ(k.strings[0], "one");
  EXPECT_STREQ(k.strings[1], "two");
  EXPECT_STREQ(k.strings[2], "three");
  EXPECT_STREQ(k.strings[3], "four");
  EXPECT_EQ(k.strings[4], nullptr);
}

TEST_F(BookStructTest, WithoutKindFourPageTheTableIsNotRead) {
  BookWriter w;
  Embedded e;
  // Neither kind is 4 by its low bits, so the open has no reason to go on to the 353 record.
  e.pages = {{0, 10}, {1, 20}};
  write_embedded(w, e);
  // The bytes after the contents are no 353 record now; they must not be read.
  w.poke("book.root", "353", 0, {0xFF, 0xFF});
  // Success is the proof here: the type overwritten with 0xFFFF would not pass as a 353 record if
  // it were read.
  ASSERT_EQ(open(w), 0);
  EXPECT_EQ(book()->has_kind4, 0);
  EXPECT_EQ(book()->kind4_count, 0u);
}

TEST_F(BookStructTest, LongPageAddsItsFullLength) {
  BookWriter w;
  Embedded e;
  // 70000 does not fit in 16 bits. The table's length is held at 65535, while starts and total go
  // on with the full value: 70000 + 5 = 70005.
  e.pages = {{0, 70000}, {0, 5}};
  write_embedded(w, e);
  ASSERT_EQ(open(w), 0);
  EXPECT_EQ(pages()->lengths[0], 65535);
  EXPECT_EQ(pages()->entries[1].start, 70000u);
  EXPECT_EQ(pages()->total, 70005u);
}

// A text size is either a size word or a number with a unit. 12pt gives 12 * 96 / 72 = 16; 900pt
// would give 1200 and is held to 255; a bare 12 has no unit and fails the whole open.
TEST_F(BookStructTest, StyleTextSizes) {
  struct Case {
    const char* text;
    int expected_open;
    int32_t size;
  } cases[] = {{"big", 0, 30}, {"minimum", 0, 10}, {"12pt", 0, 16}, {"900pt", 0, 255}, {"12", -194, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // gtest runs SetUp once for the whole test, so it is called again here to keep a case from
    // starting on the book the previous one opened.
    SetUp();
    BookWriter w;
    Embedded e;
    e.text_size = c.text;
    write_embedded(w, e);
    ASSERT_EQ(open(w), c.expected_open);
    if (c.expected_open == 0) {
      EXPECT_EQ(book()->style.text_size, c.size);
      EXPECT_EQ(book()->style.size_first, 1);
      EXPECT_EQ(book()->style.size_second, 4);
      EXPECT_EQ(book()->style.size_third, 5);
      EXPECT_EQ(book()->style.mode_byte, 1);
      EXPECT_EQ(book()->style.has_colour_a, 1);
      EXPECT_EQ(book()->style.colour_a[0], 255);
      EXPECT_EQ(book()->style.has_colour_b, 0);
      EXPECT_EQ(book()->style.frame_kind, 2);
      EXPECT_EQ(book()->style.frame_flag, 1);
      EXPECT_STREQ(book()->style.frame_texts[2], "c");
      EXPECT_EQ(book()->style.font_name[0], 'M');
    }
  }
}

// The style record reaches the document's settings: the default style's
// direction, progression, switch and face; the book's own values, which a
// host's later setting cannot move where the record fixes them; the margins.
TEST_F(BookStructTest, StyleRecordIsAppliedToTheDocumentsSettings) {
  // Directions 1 and 2 turn the bit on, 3 and 4 leave it 0; 2 and 4 also fix it against the host.
  // With 2 the host asks for 0 and the bit stays 1, with 1 the same request moves it to 0.
  // Direction 0 fixes nothing and leaves the starting 0.
  struct Case {
    uint8_t direction;
    int16_t bit;      // the default style's direction bit after the open
    bool fixed;
    int16_t after_host;  // the bit after the host asks for the other one
  } cases[] = {{0, 0, false, 1}, {1, 1, false, 0}, {2, 1, true, 1}, {3, 0, false, 1}, {4, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction));
    SetUp();
    DocumentStyle* style = eng_settings_alloc(ctx());
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(eng_settings_init(ctx(), style), 0);
    style->direction = 0;
    // A starting value the record cannot leave behind unnoticed: after the open it has to read 1.
    style->progression = 16;
    // The settings must hang on the document before the open, since that is when the style record
    // is applied to them.
    doc_->style = style;
    BookWriter w;
    Embedded e;
    e.direction = c.direction;
    write_embedded(w, e);
    ASSERT_EQ(open(w), 0);
    EXPECT_EQ(style->direction & 1, c.bit);
    // Bit 0x04 of book_fixed marks the direction as fixed by the book; 0x400 below does the same
    // for the progression.
    EXPECT_EQ((style->book_fixed & 0x04) != 0, c.fixed);
    // Second switch 3: mode byte 1, not fixed; two-state 2: on.
    EXPECT_EQ(style->progression, 1);
    EXPECT_EQ(style->book_fixed & 0x400, 0u);
    EXPECT_EQ(style->switch_h, 1);
    EXPECT_EQ(style->book_settings & 0x03, 0x03);
    ASSERT_NE(style->face_name, nullptr);
    ASSERT_NE(style->book_face, nullptr);
    EXPECT_EQ(style->face_name[0], 'M');
    // "Mincho" has six characters, so index 5 is its last letter and index 6 the terminator: the
    // whole name was copied and closed.
    EXPECT_EQ(style->book_face[5], 'o');
    EXPECT_EQ(style->book_face[6], 0);
    // Colour A only, and only as the book's: the effective colour is left
    // for the flow to resolve.
    EXPECT_EQ(style->book_has_colour_1, 1);
    EXPECT_EQ(style->book_colour_1[0], 255);
    EXPECT_EQ(style->book_has_colour_2, 0);
    EXPECT_EQ(style->colour_1[0], 0);
    // The third size setting recomputes the item's margins.
    FontRecord metric;
    // The expected margin is taken from a freshly initialised font description instead of a
    // constant, so the test follows the engine's default metric.
    ASSERT_EQ(eng_font_desc_init(ctx(), &metric), 0);
    for (int16_t inset : item_.inset_box) EXPECT_EQ(inset, metric.metrics[0]);
    // The host asks for the opposite of what the book set. The call returns 0 even when the
    // direction is fixed, so the bit has to be looked at to see whether the request took effect.
    ASSERT_EQ(eng_style_set_direction(ctx(), style, 1 - c.bit), 0);
    EXPECT_EQ(style->direction & 1, c.after_host);
    // Detached before it is freed, or the document would keep a pointer to released settings into
    // the next case.
    doc_->style = nullptr;
    eng_settings_free(ctx(), style);
  }
}

TEST_F(BookStructTest, ABookWithoutAStyleRecordLeavesTheSettingsAndMargins) {
  DocumentStyle* style = eng_settings_alloc(ctx());
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(eng_settings_init(ctx(), style), 0);
  // A plain copy of the structure: face_name is later compared as a pointer, so the open may not
  // even have replaced the string by an equal one.
  const DocumentStyle before = *style;
  doc_->style = style;
  BookWriter w;
  write_separate(w, false);
  ASSERT_EQ(open(w), 0);
  EXPECT_EQ(style->direction, before.direction);
  EXPECT_EQ(style->progression, before.progression);
  EXPECT_EQ(style->face_name, before.face_name);
  EXPECT_EQ(style->book_fixed, before.book_fixed);
  EXPECT_EQ(style->book_settings, before.book_settings);
  EXPECT_EQ(style->book_has_colour_1, 0);
  for (int16_t inset : item_.inset_box) EXPECT_EQ(inset, 0);
  doc_->style = nullptr;
  eng_settings_free(ctx(), style);
}

// The word "big" picks index 3, so five_a gives 14. Four sizes are refused although index 3 exists
// in them, and so are two tables that disagree at the index picked, here 14 against 99.
TEST_F(BookStructTest, SizeTableRulesForSizeWords) {
  const uint16_t four[] = {11, 12, 13, 14};
  const uint16_t five_a[] = {11, 12, 13, 14, 15};
  const uint16_t five_b[] = {11, 12, 13, 99, 15};
  struct Case {
    uint32_t count;
    const uint16_t* second;
    int expected;
    int32_t size;
  } cases[] = {{4, four, -255, 0}, {5, five_a, 0, 14}, {5, five_b, -255, 0}};
  for (const Case& c : cases) {
    SetUp();
    BookWriter w;
    // The style record stands alone in a file and is read directly, with no root or page list
    // around it.
    write_style(w.file("s"), "big");
    serve(w);
    // The size tables are put into the book data before the record is read, because the size word
    // is looked up in them during the read.
    ObjBookData* b = obj_book_data(f_.ctx(), doc_.get());
    b->size_count = c.count;
    b->sizes[0] = c.count == 4 ? four : five_a;
    b->sizes[1] = c.second;
    ObjFileRecord* file = nullptr;
    ASSERT_EQ(obj_file_new(f_.ctx(), &file, 5, "s"), 0);
    ObjCursor cur{file, 0};
    EXPECT_EQ(obj_read_doc_style(f_.ctx(), &cur, doc_.get()), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(b->style.text_size, c.size);
    }
    // The test made this file record itself and so has to release it; no book open owns it.
    obj_file_release(f_.ctx(), file);
  }
}

// Takes the other road to the page table, through the reference in the root to list.bin, and
// checks that the file is let go once the list has been read.
TEST_F(BookStructTest, SeparateListWithContentsAndNamedValues) {
  BookWriter w;
  write_separate(w, true);
  ASSERT_EQ(open(w), 0);
  ObjPageTable* t = pages();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 2u);
  EXPECT_EQ(t->entries[1].id, 11u);
  EXPECT_STREQ(t->entries[1].file->name, "pages.bin");
  EXPECT_EQ(t->entries[1].offset, 8u);
  EXPECT_STREQ(doc_->charsets, "JIS X 0201");
  ASSERT_EQ(book()->contents_count, 2u);
  EXPECT_STREQ(book()->contents[0].title, "First");
  EXPECT_EQ(book()->contents[0].anchor_id, 0u);
  EXPECT_EQ(book()->contents[1].page_id, 11u);
  EXPECT_EQ(book()->contents[1].anchor_id, 258u);
  ASSERT_NE(book()->named, nullptr);
  // The result is the entry's index, 1 for the second name, and the name's length is passed along
  // with it.
  EXPECT_EQ(obj_named_value_find(book()->named, "beta", 4), 1);
  EXPECT_EQ(book()->named->entries[0].value, -3);
  // "3dot" with the default 1/1 ratio.
  EXPECT_EQ(book()->style.text_size, 3);
  // The page list's file is closed; the pages' file stays.
  for (uint32_t i = 0; i < eng_ptrarray_count(&doc_->book_files); ++i)
    EXPECT_STRNE(static_cast<ObjFileRecord*>(eng_ptrarray_get(&doc_->book_files, i))->name, "list.bin");
}

// Merging a new table into a replaceable one: "alpha" is in both, so its current 77 survives while
// its initial value becomes the new 1; "gamma" is new and starts at its own 2.
TEST_F(BookStructTest, ReplaceableNamedValuesKeepTheirValues) {
  BookWriter w;
  BookFile& f = w.file("t");
  f.begin(305).u32(2).str("alpha").str("1").u8(0).u8(1).str("gamma").str("2").u8(0).u8(1).end();
  // Nine entries are declared and none written, so reading them could not succeed.
  f.begin(305).u32(9).end();  // an old table that stays: skipped by its length
  serve(w);
  ObjFileRecord* file = nullptr;
  ASSERT_EQ(obj_file_new(f_.ctx(), &file, 5, "t"), 0);
  uint16_t alpha[] = {'a', 'l', 'p', 'h', 'a'};
  // The old table is on the pool: it is freed by the merge.
  auto* old = static_cast<ObjNamedValues*>(eng_pool_calloc(f_.pool(), 1, sizeof(ObjNamedValues)));
  // Bit 0x02 is what lets this table be replaced; the merged table does not carry it, so the
  // second read leaves that one alone.
  old->flags = 0x02;
  old->count = 1;
  old->entries = static_cast<ObjNamedValue*>(eng_pool_calloc(f_.pool(), 1, sizeof(ObjNamedValue)));
  old->entries[0].name_length = 5;
  old->entries[0].value = 77;
  // The name is a separate pool allocation without a terminator, its end given by name_length; it
  // must come from the pool because it goes when the table does.
  old->entries[0].name = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), sizeof alpha));
  std::memcpy(old->entries[0].name, alpha, sizeof alpha);
  ObjNamedValues* table = old;
  // Both reads share this cursor: the first leaves it at the second 305 record, the second at the
  // end of the file.
  ObjCursor c{file, 0};
  ASSERT_EQ(obj_read_item_table(f_.ctx(), &c, &table, 0), 0);
  // The caller's pointer now names the merged table. The old one has been freed, so from here on
  // it may be compared but not followed.
  ASSERT_NE(table, old);
  EXPECT_EQ(table->entries[0].value, 77);
  EXPECT_EQ(table->entries[0].initial, 1);
  EXPECT_EQ(table->entries[1].value, 2);
  // A table that is not replaceable stays and the record is passed over.
  ASSERT_EQ(obj_read_item_table(f_.ctx(), &c, &table, 0), 0);
  EXPECT_EQ(c.offset, file->size);
  EXPECT_EQ(table->count, 2u);
  obj_file_release(f_.ctx(), file);
}

// Each fault is written into an otherwise good book.
TEST_F(BookStructTest, MalformedFieldsFail) {
  using Fault = std::function<void(BookWriter&)>;
  // A fault either changes an Embedded field before the book is written or pokes bytes into a
  // finished one. The poke offsets count from a label, and in a record the type is at 0, the
  // length at 2 and the first field at 6.
  struct Case {
    const char* name;
    Fault write;
  } cases[] = {
      {"root of another type",
       [](BookWriter& w) {
         write_embedded(w, {});
         // 0x012C is 300, neither of the two root types 256 and 257.
         w.poke("book.root", "root", 0, {0x01, 0x2C});
       }},
      {"page height 0",
       [](BookWriter& w) {
         Embedded e;
         e.height = 0;
         write_embedded(w, e);
       }},
      {"negative page width",
       [](BookWriter& w) {
         Embedded e;
         e.width = -4;
         write_embedded(w, e);
       }},
      {"style byte out of range",
       [](BookWriter& w) {
         Embedded e;
         e.direction = 5;
         write_embedded(w, e);
       }},
      {"character sets of 256 characters",
       [](BookWriter& w) {
         Embedded e;
         e.charsets = std::string(256, 'A');
         write_embedded(w, e);
       }},
      {"page count beyond the record",
       [](BookWriter& w) {
         Embedded e;
         // Three pages follow this count, so it has to be refused against the bytes the record
         // really holds.
         e.declared_pages = 0x10000000;
         write_embedded(w, e);
       }},
      {"page file leaving the book",
       [](BookWriter& w) {
         Embedded e;
         e.page_file = "../pages.bin";
         write_embedded(w, e);
       }},
      {"page list of wrong type",
       [](BookWriter& w) {
         write_embedded(w, {});
         // 0x0186 is 390, one more than the type 389 an embedded list has.
         w.poke("book.root", "list", 0, {0x01, 0x86});
       }},
      {"short root",
       [](BookWriter& w) {
         write_embedded(w, {});
         w.truncate("book.root", 40);
       }},
      {"record length past the file",
       [](BookWriter& w) {
         write_embedded(w, {});
         // Offset 2 is the length field, set here to the largest positive 32-bit value.
         w.poke("book.root", "root", 2, {0x7F, 0xFF, 0xFF, 0xFF});
       }},
      {"page-list reference byte not 1",
       [](BookWriter& w) {
         write_separate(w);
         w.poke("book.root", "288", 6, {2});
       }},
      {"separate list missing",
       [](BookWriter& w) {
         write_separate(w);
         // Past the reference byte at 6 and the name's two length bytes lies the first letter:
         // list.bin becomes Xist.bin, a file the book does not have.
         w.poke("book.root", "288", 7 + 2, {'X'});
       }},
      {"wrong page tag",
       [](BookWriter& w) {
         write_separate(w);
         w.poke("list.bin", "pages", 0, {'O', 'B'});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BookWriter w;
    c.write(w);
    // One code for all these faults; the name in the trace tells which of them went wrong.
    EXPECT_EQ(open(w), -194);
  }
}

TEST_F(BookStructTest, AbortDuringPageListFails) {
  BookWriter w;
  write_embedded(w, {});
  zktest::busy_after = 1;
  // The open reports the stop with the same -194 as a malformed book; what tells them apart is the
  // -253 left in last_result.
  EXPECT_EQ(open(w), -194);
  EXPECT_EQ(f_.viewer()->last_result, -253);
}

TEST_F(BookStructTest, MissingRootRaisesAbortFlag) {
  // Calls the engine directly, not open(), since nothing may be served: the root file itself has
  // to be missing.
  EXPECT_EQ(obj_book_open(f_.ctx(), doc_.get()), -194);
  EXPECT_EQ(f_.viewer()->abort_flag, 1);
}

// Points are scaled by scale / 72 and cut: 10.5pt at 72 gives 10. Dots are multiplied by the ratio
// and rounded: 3 * 3 / 2 = 4.5 gives 5, and no ratio counts as 1/1. Results are held to 4096, and
// an unknown unit such as px fails.
TEST(BookUnits, LengthsWithUnits) {
  const uint16_t three_halves[] = {3, 2};
  struct Case {
    const char* text;
    uint16_t scale;
    const uint16_t* ratio;
    int result;
    int32_t pixels;
  } cases[] = {{"12pt", 96, nullptr, 0, 16},  {"3dot", 0, three_halves, 0, 5}, {"3dot", 0, nullptr, 0, 3},
               {"10.5pt", 72, nullptr, 0, 10}, {"99999pt", 72, nullptr, 0, 4096}, {"12px", 96, nullptr, -194, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -1, so a success that leaves the result unwritten is caught.
    int32_t out = -1;
    EXPECT_EQ(obj_unit_to_pixels(nullptr, c.text, c.scale, c.ratio, &out), c.result);
    if (c.result == 0) {
      EXPECT_EQ(out, c.pixels);
    }
  }
  // The null ends the list. Words match by exact case, and a null word gives -1 like one that is
  // not found.
  const char* const words[] = {"small", "big", nullptr};
  EXPECT_EQ(obj_size_word_index("big", words), 1);
  EXPECT_EQ(obj_size_word_index("Big", words), -1);
  EXPECT_EQ(obj_size_word_index(nullptr, words), -1);
}

}  // namespace

namespace {

// Names in locations must stay inside the book and be whole: one with a
// NUL in it would otherwise open the file named by its first part.
class LocationNameTest : public zktest::BookFixture {};

TEST_F(LocationNameTest, NamesThatLeaveTheBookOrHideANulAreRefused) {
  zktools::BookWriter w;
  zktools::BookFile& f = w.file("a.bin");
  // The length 7 is given outright because a plain literal would end at the NUL. Cut there, the
  // name would be a.bin, which does exist in this book.
  f.label("nul").str(std::string("a.bin\0x", 7)).u32(0);
  f.label("up").str("../a.bin").u32(0);
  f.label("abs").str("/a.bin").u32(0);
  f.label("ok").str("a.bin").u32(0);
  serve(w);
  for (const char* label : {"nul", "up", "abs"}) {
    SCOPED_TRACE(label);
    ObjCursor c = at(w, "a.bin", label);
    ObjCursor out{};
    EXPECT_EQ(obj_read_location(ctx(), &c, &doc_->book_files, &out), -194);
    // A refused location leaves the cursor where it began, so the caller does not go on from the
    // middle of the field.
    EXPECT_EQ(c.offset, w.file("a.bin").offset_of(label));
  }
  // The same file under its plain name resolves, which shows that the refusals above came from the
  // names and not from a missing file.
  ObjCursor c = at(w, "a.bin", "ok");
  ObjCursor out{};
  EXPECT_EQ(obj_read_location(ctx(), &c, &doc_->book_files, &out), 0);
}

}  // namespace
