// Placed objects: the style block of a record 1105 and its unit lengths.
#include "tests/engine/objects/BookFixture.h"

namespace zktest {
namespace {

// Field values of one style block, written out as they stand, whether valid or not. Nothing ties a
// flag bit to its text here: a test that sets a bit must also add the string in the right place,
// or the bytes after the flag byte are taken for it.
struct Style {
  uint8_t first = 0x00;
  uint8_t f = 0x00;
  std::vector<std::string> f_texts;  // in bit order 0x10, 0x08, 0x04, 0x02
  uint8_t g = 0x00;
  std::vector<std::string> g_texts;
  uint8_t h = 0x00;
  std::vector<std::string> h_texts;
  uint8_t last = 0x00;
  int16_t width = 10;
  uint16_t type = 1105;
};

class PlacedObjectTest : public BookFixture {
 protected:
  void TearDown() override { obj_placed_object_clear(ctx(), &obj_); }
  void write(const Style& s) {
    auto& f = w_.file("p.bin");
    f.label("rec").begin(s.type).u16(static_cast<uint16_t>(s.width)).u16(20).u8(s.first).u8(s.f);
    for (auto& t : s.f_texts) f.str(t);
    f.u8(s.g);
    for (auto& t : s.g_texts) f.str(t);
    f.u8(s.h);
    for (auto& t : s.h_texts) f.str(t);
    // The label marks the first byte behind the record, which is where a successful read has to
    // leave the cursor.
    f.u8(s.last).zeros(3).end().label("after").u8(0xAA);
    serve(w_);
  }
  // Writes and serves the record first, then sets the cursor to its start, so each call begins at
  // "rec" whatever the last one did to the cursor. The 77 is handed through and comes back as the
  // object's value.
  int read(const Style& s) {
    write(s);
    cur_ = at(w_, "p.bin", "rec");
    return obj_read_placed_object(ctx(), &cur_, 0, 1, 77, nullptr, &obj_);
  }
  // The cases reuse the name p.bin, so the document's file entries are removed and the writer
  // starts empty; otherwise bytes and labels of the case before would remain.
  void fresh() {
    obj_file_remove_all(ctx(), &doc_->book_files);
    w_ = zktools::BookWriter();
  }
  zktools::BookWriter w_;
  ObjCursor cur_{};
  PlacedObject obj_{};
};

TEST_F(PlacedObjectTest, ReadsTheStyleBlockAndEndsAtTheRecordEnd) {
  Style s;
  s.first = 0xF0;
  // 0x60 is the alignment; the other three bits announce one string each. The first two land in
  // lengths[0] and lengths[1], while the string for 0x02 is read over and leaves just its style
  // flag 0x08.
  s.f = 0x60 | 0x10 | 0x08 | 0x02;
  s.f_texts = {"1.5em", "150%", "skipped"};
  // Percentages are kept in thousandths, so "25%" gives 25000, but a dot length stays whole:
  // "12dot" gives 12. The bits 0x80 and 0x20 become number flags 0x01 and 0x04.
  s.g = 0x80 | 0x20;
  s.g_texts = {"25%", "12dot"};
  s.h = 0x80 | 0x02 | 0x0C;
  s.h_texts = {"kept", "2.5"};
  ASSERT_EQ(read(s), 0);
  EXPECT_EQ(cur_.offset, w_.file("p.bin").offset_of("after"));
  EXPECT_EQ(obj_.flag_bits, 0xF0);
  EXPECT_EQ(obj_.style_flags, 0x01 | 0x02 | 0x08);
  EXPECT_STREQ(obj_.lengths[0], "1.5em");
  EXPECT_STREQ(obj_.lengths[1], "150%");
  EXPECT_EQ(obj_.alignment, 0x60);
  EXPECT_EQ(obj_.number_flags, 0x01 | 0x04);
  EXPECT_EQ(obj_.numbers[0], 25000);
  EXPECT_EQ(obj_.numbers[2], 12);
  EXPECT_EQ(obj_.extra_flags, 0x01 | 0x04);
  EXPECT_STREQ(obj_.text, "kept");
  EXPECT_EQ(obj_.number, 2500);
  EXPECT_EQ(obj_.kept_bits, 0x0C);
  EXPECT_EQ(obj_.boolean, 0);
  EXPECT_EQ(obj_.value, 77u);
}

// Each case spoils one thing in an otherwise default block. A rejected record must leave the
// cursor at its start and no string behind, even when the bad text itself was meant for
// lengths[0], as "50%" is.
TEST_F(PlacedObjectTest, FormatFaultsLeaveTheCursorAndNothingKept) {
  struct Case {
    const char* what;
    Style s;
  } cases[] = {
      {"low bits of the first flag byte", [] { Style s; s.first = 0x01; return s; }()},
      {"a vertical length in %", [] { Style s; s.f = 0x10; s.f_texts = {"50%"}; return s; }()},
      {"a second length in dot", [] { Style s; s.f = 0x04; s.f_texts = {"3dot"}; return s; }()},
      {"a percentage without %", [] { Style s; s.g = 0x80; s.g_texts = {"3em"}; return s; }()},
      {"low bits of g", [] { Style s; s.g = 0x01; return s; }()},
      {"low bits of the last flag byte", [] { Style s; s.last = 0x01; return s; }()},
      {"width below 1", [] { Style s; s.width = 0; return s; }()},
      {"another record type", [] { Style s; s.type = 1104; return s; }()},
  };
  for (auto& c : cases) {
    fresh();
    EXPECT_EQ(read(c.s), ZK_ERR_DATA_PART) << c.what;
    EXPECT_EQ(cur_.offset, w_.file("p.bin").offset_of("rec")) << c.what;
    EXPECT_EQ(obj_.lengths[0], nullptr) << c.what;
  }
  fresh();
  // The default record again, but with 1 as the third argument where read() passes 0, which alone
  // has to count as a data fault.
  write(Style{});
  cur_ = at(w_, "p.bin", "rec");
  EXPECT_EQ(obj_read_placed_object(ctx(), &cur_, 1, 1, 0, nullptr, &obj_), ZK_ERR_DATA_PART);
}

TEST(PlacementTest, OffsetsFromEmAndPercent) {
  PlacedObject o{};
  char pct[] = "150%", em[] = "1.5em", big[] = "300em", neg[] = "-300em", dot[] = "3dot";
  struct Case {
    char* horizontal;
    char* second;
    char* third;
    int result;
    int16_t h, v, t;
  } cases[] = {
      {pct, nullptr, nullptr, 0, 300, 0, 0},        // 150000 x 200 / 100000
      {em, nullptr, nullptr, 0, 30, 0, 0},          // (e + g) 20 x 1500 / 1000
      {nullptr, big, nullptr, 0, 0, 6000 + 4096, 0},  // 4097 and above take 4096 more
      {nullptr, nullptr, neg, 0, -4096, 0, -6000},  // the third lowers the horizontal
      {nullptr, nullptr, pct, ZK_ERR_GENERAL, 0, 0, 0},
      {dot, nullptr, nullptr, ZK_ERR_GENERAL, 0, 0, 0},
  };
  for (auto& c : cases) {
    o = PlacedObject{};
    o.lengths[1] = c.horizontal;
    o.lengths[2] = c.second;
    o.lengths[0] = c.third;
    // Each flag bit is 1 shifted by the index of its length: index 0 gives 0x01, 1 gives 0x02 and
    // 2 gives 0x04.
    o.style_flags = (c.horizontal ? 0x02 : 0) | (c.second ? 0x04 : 0) | (c.third ? 0x01 : 0);
    PlacedLayout e{};
    int32_t last = 0;
    // The ends 0 and 199 are both included, which makes the 200 units that percentages refer to;
    // 12 and 8 add up to an em of 20.
    EXPECT_EQ(obj_placement_offsets(nullptr, &o, 12, 8, 0, 199, &e, &last), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(e.horizontal, c.h);
    EXPECT_EQ(e.vertical, c.v);
    EXPECT_EQ(e.third, c.t);
    EXPECT_EQ(e.placed, 1);
  }
  o = PlacedObject{};
  PlacedLayout e{};
  // With no lengths set, 0x8000 is refused, while 0 succeeds and leaves the layout unplaced. The
  // last output may be null.
  EXPECT_EQ(obj_placement_offsets(nullptr, &o, 0x8000, 8, 0, 9, &e, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_placement_offsets(nullptr, &o, 0, 8, 0, 9, &e, nullptr), 0);
  EXPECT_EQ(e.placed, 0);
}

TEST(PlacementTest, AlignmentTypes) {
  // The type hangs on the top three bits, and their seven nonzero patterns map to 1 to 7, though
  // not in numeric order. With none of them set there is no type, as 0x10 shows.
  const std::pair<uint8_t, int> table[] = {{0x40, 1}, {0x60, 2}, {0x20, 3}, {0x80, 4}, {0xC0, 5},
                                           {0xE0, 6}, {0xA0, 7}, {0x00, ZK_ERR_GENERAL}, {0x10, ZK_ERR_GENERAL}};
  for (auto [byte, type] : table) EXPECT_EQ(obj_placement_type(byte), type) << int(byte);
}

}  // namespace
}  // namespace zktest
