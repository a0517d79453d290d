/*
 * Builds cmap tables byte by byte, loads them with xsw_font_table_new and checks which glyphs the
 * codes map to. format4() and format12() make subtables, and cmap() puts them behind a directory
 * of platform and encoding records. A null result from loading means that no subtable was usable.
 * The builders do not check their input, which lets the tests make broken tables too.
 */
#include <gtest/gtest.h>

#include "renderer/host/FontTable.h"
#include "tests/renderer/support/FontSupport.h"

using fonttest::Bytes;

namespace {

struct Segment {
  // delta is added modulo 65536, so a negative shift is written as its unsigned equivalent, such
  // as uint16_t(-29).
  uint16_t start, end, delta;
  std::vector<uint16_t> glyphIds;  // empty: idRangeOffset 0
};

Bytes format4(const std::vector<Segment>& segments) {
  const uint16_t n = uint16_t(segments.size());
  Bytes ends, starts, deltas, ranges, ids;
  size_t idsBefore = 0;
  // The range offset counts bytes from its own entry: the n - i entries from here on, then the ids
  // of earlier segments. For the second of three segments with no ids before it, that is 2 * 2 + 0
  // = 4.
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = segments[i];
    ends.u16(s.end), starts.u16(s.start), deltas.u16(s.delta);
    // From this idRangeOffset entry to the segment's first glyph id.
    ranges.u16(s.glyphIds.empty() ? 0 : uint16_t(2 * (n - i) + 2 * idsBefore));
    for (uint16_t g : s.glyphIds) ids.u16(g);
    idsBefore += s.glyphIds.size();
  }
  Bytes t;
  // The length is 14 header bytes, 2 of padding, 8 per segment and the ids. The three search
  // helper fields stay 0, so a lookup that relied on them would fail these tests.
  t.u16(4).u16(uint16_t(16 + 8 * n + ids.size())).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
  return t.append(ends).u16(0).append(starts).append(deltas).append(ranges).append(ids);
}

struct Group {
  uint32_t start, end, glyph;
};
Bytes format12(const std::vector<Group>& groups) {
  Bytes t;
  t.u16(12).u16(0).u32(uint32_t(16 + 12 * groups.size())).u32(0).u32(uint32_t(groups.size()));
  for (const Group& g : groups) t.u32(g.start).u32(g.end).u32(g.glyph);
  return t;
}

struct Record {
  uint16_t platform, encoding;
  Bytes subtable;
};
Bytes cmap(const std::vector<Record>& records) {
  Bytes head, body;
  head.u16(0).u16(uint16_t(records.size()));
  // Offsets count from the start of the cmap table: 4 header bytes and 8 per record, so with two
  // records the first subtable lies at 20.
  const size_t first = 4 + 8 * records.size();
  for (const Record& r : records) {
    head.u16(r.platform).u16(r.encoding).u32(uint32_t(first + body.size()));
    body.append(r.subtable);
  }
  return head.append(body);
}

std::vector<uint16_t> glyphsOf(const zkhost::_fontTable* table, const std::vector<uint16_t>& codes,
                               size_t* count = nullptr) {
  // Trimming to the reported count makes a comparison of the result check the count as well; a
  // slot left unwritten would show as 0xEEEE.
  std::vector<uint16_t> glyphs(codes.size(), 0xEEEE);
  size_t n = 0;
  xsw_font_chars_to_glyphs(table, codes.data(), codes.size(), glyphs.data(), &n);
  glyphs.resize(n);
  if (count) *count = n;
  return glyphs;
}

// Just the first three fields, for a record that the loader is expected to pass over.
Bytes kFormat0 = Bytes().u16(0).u16(262).u16(0);

}  // namespace

TEST(CmapFormat4, DeltasRangeOffsetsGapsAndTheFinalSegment) {
  const Bytes table = cmap({{1, 0, kFormat0},
                            {3, 1,
                             format4({{0x20, 0x7E, uint16_t(-29), {}},
                                      {0x3000, 0x3002, 5, {100, 0, 102}},
                                      {0xFFFF, 0xFFFF, 1, {}}})}});
  auto font = zkhost::xsw_font_table_new(table.data, {});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->format, 4);
  size_t count = 0;
  // 0x20 - 29 = 3 and 'A' gives 65 - 29 = 36. At 0x3000 the id 100 plus delta 5 is 105, but the id
  // 0 at 0x3001 stays 0 without the delta. 0xFFFF + 1 wraps to 0.
  EXPECT_EQ(glyphsOf(font.get(), {0x20, 'A', 0x7E, 0x7F, 0x1000, 0x3000, 0x3001, 0x3002, 0xFFFF}, &count),
            (std::vector<uint16_t>{3, 36, 97, 0, 0, 105, 0, 107, 0}));
  EXPECT_EQ(count, 9u);
  // Surrogates are plain codes here: one glyph each.
  EXPECT_EQ(glyphsOf(font.get(), {0xD840, 0xDC0B}).size(), 2u);
}

TEST(CmapFormat12, SurrogatePairsMapThroughTheirCodePoint) {
  const Bytes table =
      cmap({{3, 1, Bytes().u16(6)}, {3, 10, format12({{'A', 'Z', 10}, {0x2000B, 0x2000B, 500}})}});
  // 0xD840 0xDC0B stands for 0x2000B, hence glyph 500, and 'Z' is 10 + 25 = 35. Six codes
  // therefore give five glyphs.
  auto font = zkhost::xsw_font_table_new(table.data, {});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->format, 12);
  // A pair gives one glyph; a lone surrogate is a code of its own.
  EXPECT_EQ(glyphsOf(font.get(), {'A', 0xD840, 0xDC0B, 'Z', 0x30, 0xD840}),
            (std::vector<uint16_t>{10, 500, 35, 0, 0}));
}

TEST(CmapChoice, OnlyCompleteWindowsUnicodeSubtablesAreUsable) {
  struct Case {
    const char* name;
    Bytes table;
    bool usable;
  };
  Bytes cut = format4({{0x20, 0x7E, 0, {}}, {0xFFFF, 0xFFFF, 1, {}}});
  // The length field still states the full size, three bytes more than are left.
  cut.data.resize(cut.size() - 3);
  Bytes manyGroups = format12({{'A', 'Z', 10}});
  // Byte 15 is the low byte of the big-endian group count: 255 groups are claimed and one is
  // there.
  manyGroups.data[15] = 0xFF;  // nGroups past the table
  const Case cases[] = {
      {"empty", Bytes(), false},
      {"mac roman only", cmap({{1, 0, kFormat0}}), false},
      {"windows symbol", cmap({{3, 0, format4({{0xFFFF, 0xFFFF, 1, {}}})}}), false},
      {"cut format 4", cmap({{3, 1, cut}}), false},
      {"groups past the end", cmap({{3, 10, manyGroups}}), false},
      {"offset past the end", Bytes().u16(0).u16(1).u16(3).u16(1).u32(0x7FFFFFF0), false},
      {"record count past the end", Bytes().u16(0).u16(0xFFFF), false},
      {"cut one, then a good one", cmap({{3, 1, cut}, {3, 10, format12({{'A', 'Z', 10}})}}), true},
  };
  for (const Case& c : cases) {
    auto font = zkhost::xsw_font_table_new(c.table.data, {});
    EXPECT_EQ(font != nullptr, c.usable) << c.name;
  }
  // Without a table every glyph is 0 and none is counted.
  size_t count = 99;
  EXPECT_EQ(glyphsOf(nullptr, {'A', 'B'}, &count), std::vector<uint16_t>{});
  std::vector<uint16_t> glyphs{7, 7};
  const uint16_t codes[] = {'A', 'B'};
  // Called directly because glyphsOf() trims to the count of 0 and would hide that the slots were
  // set to 0.
  xsw_font_chars_to_glyphs(nullptr, codes, 2, glyphs.data(), &count);
  EXPECT_EQ(glyphs, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(count, 0u);
}

TEST(CmapFormat4, RangeOffsetPastTheTableGivesGlyphZero) {
  // The first segment covers two codes but brings a single glyph id.
  const Bytes table = cmap({{3, 1, format4({{0x41, 0x42, 0, {9}}, {0xFFFF, 0xFFFF, 1, {}}})}});
  auto font = zkhost::xsw_font_table_new(table.data, {});
  ASSERT_NE(font, nullptr);
  // 0x42 would read one entry beyond the glyph ids: past the table's end.
  EXPECT_EQ(glyphsOf(font.get(), {0x41, 0x42}), (std::vector<uint16_t>{9, 0}));
}
