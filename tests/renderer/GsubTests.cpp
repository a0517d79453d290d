/*
 * Builds small GSUB tables in memory and checks which vertical glyph substitutions are read from
 * them. A test describes scripts, features and lookups as plain structs; gsub turns them into
 * bytes with the offsets worked out, and verticalOf runs the reader and returns an ordered map to
 * compare. Indices are written as given, without a check, so the same builder makes both sound
 * tables and ones whose references lead nowhere. The last test skips the builder and applies a
 * ready substitution map to a glyph array.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "renderer/host/FontTable.h"
#include "tests/renderer/support/FontSupport.h"

using fonttest::Bytes;
using Map = std::map<uint16_t, uint16_t>;

namespace {

// A GSUB table written from its lists: scripts with language systems (each
// a list of feature indices), features (a tag and lookup indices) and
// lookups (one subtable each).
struct LangSys {
  std::vector<uint16_t> features;
};
struct Script {
  const char* tag;
  // nullopt writes offset 0, no default at all; an empty LangSys is still written, with a feature
  // count of 0.
  std::optional<LangSys> byDefault;
  std::vector<std::pair<const char*, LangSys>> languages;
};
struct Feature {
  const char* tag;
  std::vector<uint16_t> lookups;
};
struct Lookup {
  uint16_t type;
  Bytes subtable;
};

// Copies exactly four characters, so shorter tags need their padding, as in "JAN ".
Bytes tagged(const char* t) {
  Bytes b;
  b.data.insert(b.data.end(), t, t + 4);
  return b;
}

Bytes langSys(const LangSys& l) {
  Bytes b;
  // 0xFFFF says that no feature is required.
  b.u16(0).u16(0xFFFF).u16(uint16_t(l.features.size()));
  for (uint16_t f : l.features) b.u16(f);
  return b;
}

Bytes script(const Script& s) {
  Bytes head, body;
  // Offsets count from the start of the script: 4 bytes of header, then 6 for each language
  // record. With a default of one feature and one language, the default lies at 10 and, being 8
  // bytes long, puts the language at 18.
  const size_t size = 4 + 6 * s.languages.size();
  head.u16(s.byDefault ? uint16_t(size) : 0).u16(uint16_t(s.languages.size()));
  // The default has to come first in the body, since its offset was written as size.
  if (s.byDefault) body.append(langSys(*s.byDefault));
  for (const auto& [tag, l] : s.languages) {
    head.append(tagged(tag)).u16(uint16_t(size + body.size()));
    body.append(langSys(l));
  }
  return head.append(body);
}

// A list of tagged (or untagged) records with offsets from the list's start.
Bytes list(const std::vector<std::pair<const char*, Bytes>>& items) {
  Bytes head, body;
  head.u16(uint16_t(items.size()));
  // A record is 6 bytes with a tag and 2 without. The first item decides for the whole list, so
  // tagged and untagged items must not be mixed.
  const size_t size = 2 + (items.empty() || items[0].first ? 6 : 2) * items.size();
  for (const auto& [tag, item] : items) {
    if (tag) head.append(tagged(tag));
    head.u16(uint16_t(size + body.size()));
    body.append(item);
  }
  return head.append(body);
}

Bytes gsub(const std::vector<Script>& scripts, const std::vector<Feature>& features,
           const std::vector<Lookup>& lookups) {
  std::vector<std::pair<const char*, Bytes>> s, f, l;
  for (const Script& x : scripts) s.push_back({x.tag, script(x)});
  for (const Feature& x : features) {
    Bytes b;
    b.u16(0).u16(uint16_t(x.lookups.size()));
    for (uint16_t i : x.lookups) b.u16(i);
    f.push_back({x.tag, b});
  }
  // Type, flag 0, a count of one subtable and its offset: four 16-bit fields, so the subtable
  // starts at 8.
  for (const Lookup& x : lookups)
    l.push_back({nullptr, Bytes().u16(x.type).u16(0).u16(1).u16(8).append(x.subtable)});
  const Bytes scriptList = list(s), featureList = list(f), lookupList = list(l);
  Bytes t;
  // The header is five 16-bit fields, hence the script list at 10; the other two offsets add the
  // sizes of the lists before them.
  t.u16(1)
      .u16(0)
      .u16(10)
      .u16(uint16_t(10 + scriptList.size()))
      .u16(uint16_t(10 + scriptList.size() + featureList.size()));
  return t.append(scriptList).append(featureList).append(lookupList);
}

Bytes coverage1(const std::vector<uint16_t>& glyphs) {
  Bytes b;
  b.u16(1).u16(uint16_t(glyphs.size()));
  for (uint16_t g : glyphs) b.u16(g);
  return b;
}
Bytes coverage2(const std::vector<std::pair<uint16_t, uint16_t>>& ranges) {
  Bytes b;
  b.u16(2).u16(uint16_t(ranges.size()));
  // Coverage index of the next range's first glyph: {5, 7} and {9, 9} get 0 and 3, so glyph 9
  // takes the fourth substitute.
  uint16_t index = 0;
  for (auto [start, end] : ranges)
    b.u16(start).u16(end).u16(index), index = uint16_t(index + end - start + 1);
  return b;
}
// The coverage follows the substitutes, at 6 + 2 * count, and a glyph's place in the coverage
// picks its substitute.
Lookup single2(const Bytes& coverage, const std::vector<uint16_t>& substitutes) {
  Bytes b;
  b.u16(2).u16(uint16_t(6 + 2 * substitutes.size())).u16(uint16_t(substitutes.size()));
  for (uint16_t g : substitutes) b.u16(g);
  return {1, b.append(coverage)};
}
Lookup single1(const Bytes& coverage, int16_t delta) {
  return {1, Bytes().u16(1).u16(6).u16(uint16_t(delta)).append(coverage)};
}

Map verticalOf(const Bytes& table) {
  const auto m = zkhost::xsw_font_vertical_substitutions(table.data);
  return Map(m.begin(), m.end());
}

}  // namespace

// As the IPAex fonts have it: 'kana' with only a default language system.
TEST(GsubVert, DefaultLanguageSystemOfKanaWithBothCoverageFormats) {
  // The 'liga' lookup maps 1 to 2 and must leave no trace in the results, although the first table
  // lists it ahead of 'vert'. In the delta case 65535 + 100 wraps to 99.
  const std::vector<Feature> features{{"liga", {0}}, {"vert", {1}}};
  EXPECT_EQ(verticalOf(gsub({{"DFLT", LangSys{{0}}, {}}, {"kana", LangSys{{0, 1}}, {}}}, features,
                            {single2(coverage1({1}), {2}), single2(coverage1({10, 20, 30}), {11, 21, 31})})),
            (Map{{10, 11}, {20, 21}, {30, 31}}));
  // Ranges expand in order; a substitute list longer than the coverage is cut.
  EXPECT_EQ(verticalOf(gsub(
                {{"kana", LangSys{{1}}, {}}}, features,
                {single2(coverage1({1}), {2}), single2(coverage2({{5, 7}, {9, 9}}), {50, 60, 70, 90, 99})})),
            (Map{{5, 50}, {6, 60}, {7, 70}, {9, 90}}));
  // A glyph delta applies to every covered glyph, modulo 65536.
  EXPECT_EQ(
      verticalOf(gsub({{"kana", LangSys{{1}}, {}}}, features,
                      {single2(coverage1({1}), {2}), single1(coverage2({{3, 4}, {65535, 65535}}), 100)})),
      (Map{{3, 103}, {4, 104}, {65535, 99}}));
}

TEST(GsubVert, TheCandidateNearestTheStartWins) {
  // Feature i leads to lookup i, which turns glyph 1 into 10 + i, so the result tells which
  // feature was chosen.
  const std::vector<Feature> features{{"vert", {0}}, {"vert", {1}}, {"vert", {2}}, {"vert", {3}}};
  const std::vector<Lookup> lookups{single2(coverage1({1}), {10}), single2(coverage1({1}), {11}),
                                    single2(coverage1({1}), {12}), single2(coverage1({1}), {13})};
  struct Case {
    const char* name;
    std::vector<Script> scripts;
    // 0 stands for no substitutions.
    uint16_t glyph;
  };
  const Case cases[] = {
      {"first of the language system's indices", {{"kana", std::nullopt, {{"JAN ", LangSys{{2, 1}}}}}}, 12},
      {"'JAN ' before the default", {{"kana", LangSys{{0}}, {{"JAN ", LangSys{{3}}}}}}, 13},
      {"first 'JAN '",
       {{"kana", std::nullopt, {{"KOR ", LangSys{{0}}}, {"JAN ", LangSys{{1}}}, {"JAN ", LangSys{{2}}}}}},
       11},
      {"first 'kana' script",
       {{"latn", LangSys{{0}}, {}},
        {"kana", std::nullopt, {{"JAN ", LangSys{{1}}}}},
        {"kana", std::nullopt, {{"JAN ", LangSys{{2}}}}}},
       11},
      // The walk runs from the end: a default is searched only while nothing
      // was found, so the last script's default stands.
      {"defaults only while none was found", {{"kana", LangSys{{1}}, {}}, {"kana", LangSys{{2}}, {}}}, 12},
      {"a later script's find stands when the first has none",
       {{"kana", LangSys{{}}, {}}, {"kana", LangSys{{3}}, {}}},
       13},
      {"only other scripts", {{"hani", LangSys{{0}}, {}}}, 0},
  };
  for (const Case& c : cases) {
    const Map m = verticalOf(gsub(c.scripts, features, lookups));
    EXPECT_EQ(m.empty() ? 0 : m.at(1), c.glyph) << c.name;
  }
}

TEST(GsubVert, TablesThatDoNotFitGiveNoSubstitutions) {
  const std::vector<Feature> features{{"vert", {0}}};
  const Bytes good = gsub({{"kana", LangSys{{0}}, {}}}, features, {single2(coverage1({10, 20}), {11, 21})});
  ASSERT_EQ(verticalOf(good).size(), 2u);
  // Every cut of the table is read without going past its end.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut = good;
    cut.data.resize(n);
    EXPECT_LE(verticalOf(cut).size(), 2u);
  }
  struct Case {
    const char* name;
    Bytes table;
  };
  Bytes bigCoverage = good;
  // The coverage is the last 8 bytes: format, count and two glyphs. This is the low byte of the
  // count, which goes from 2 to 255 with only two glyphs behind it.
  bigCoverage.data[bigCoverage.size() - 5] = 0xFF;  // coverage count
  Bytes badIndex = gsub({{"kana", LangSys{{7}}, {}}}, features, {single2(coverage1({10}), {11})});
  const Case cases[] = {
      {"coverage count past the end", bigCoverage},
      {"feature index past the list", badIndex},
      {"lookup index past the list",
       gsub({{"kana", LangSys{{0}}, {}}}, {{"vert", {3}}}, {single2(coverage1({1}), {2})})},
      {"feature without lookups",
       gsub({{"kana", LangSys{{0}}, {}}}, {{"vert", {}}}, {single2(coverage1({1}), {2})})},
      {"not a single substitution", gsub({{"kana", LangSys{{0}}, {}}}, features,
                                         {{4, Bytes().u16(1).u16(6).u16(0).append(coverage1({1}))}})},
      {"substitute format 3", gsub({{"kana", LangSys{{0}}, {}}}, features,
                                   {{1, Bytes().u16(3).u16(6).u16(0).append(coverage1({1}))}})},
  };
  for (const Case& c : cases) EXPECT_TRUE(verticalOf(c.table).empty()) << c.name;
}

TEST(GsubVert, VerticalGlyphsReplaceOnlyCoveredGlyphs) {
  zkhost::_fontTable table;
  table.vertical = {{5, 50}, {6, 60}};
  const uint16_t glyphs[] = {5, 7, 6, 0};
  uint16_t out[4] = {};
  xsw_font_vertical_glyphs(&table, glyphs, 4, out);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{50, 7, 60, 0}));
  // Without a table the glyphs are copied unchanged. out still holds the earlier result, so 5 and
  // 6 show that it is overwritten.
  xsw_font_vertical_glyphs(nullptr, glyphs, 4, out);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{5, 7, 6, 0}));
}
