/*
 * Checks the polygon hit test and bounds, the named value lists and the size of a written bookmark
 * entry. The list test builds two lists from entries made by a small helper, looks names up,
 * merges one list into the other and frees both. The other tests work on local data.
 */
#include <gtest/gtest.h>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/userdata/UdtFixture.h"

namespace {

using NamedValues = zktest::UdtFixture;

TEST(PolygonArea, InsideOnTheBoundaryAndOutside) {
  const int16_t square[] = {0, 0, 10, 0, 10, 10, 0, 10};
  const int16_t triangle[] = {0, 0, 20, 0, 0, 20};
  // The count is of corners, not of numbers: eight coordinates make four corners.
  ObjPolygon sq{4, square}, tri{3, triangle};
  struct Case {
    const ObjPolygon* area;
    int32_t x, y;
    int inside;
  };
  // The triangle's slanted side is x + y = 20: (10, 10) lies on it and counts as inside, while
  // (11, 10) sums to 21 and is outside.
  for (const Case& c : {Case{&sq, 5, 5, 1}, Case{&sq, 10, 5, 1}, Case{&sq, 11, 5, 0}, Case{&sq, 0, 0, 1},
                        Case{&sq, 5, -1, 0}, Case{&tri, 10, 10, 1}, Case{&tri, 11, 10, 0}, Case{&tri, 2, 2, 1},
                        Case{&tri, 15, 15, 0}}) {
    EXPECT_EQ(obj_polygon_contains(c.area, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  ObjPolygon none{0, nullptr};
  EXPECT_EQ(obj_polygon_contains(&none, 0, 0), 0);
  // Preset to 9 so that the zeros for an empty polygon must really be written.
  int32_t b[4] = {9, 9, 9, 9};
  obj_polygon_bounds(&none, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);
  obj_polygon_bounds(&tri, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(b[2], 20);
  EXPECT_EQ(b[3], 20);
  EXPECT_EQ(b[0], 0);
}

// Makes an entry with its own copy of the name, ready to be appended to a list; the test frees the
// lists and not the single entries.
NamedValueEntry* entry(ZkEngineContext* ctx, const char* name, int32_t value) {
  NamedValueEntry* e = obj_named_entry_alloc(ctx);
  EXPECT_EQ(obj_named_entry_init(ctx, e), 0);
  e->name = eng_strdup(ctx, name);
  e->value32 = value;
  return e;
}

TEST_F(NamedValues, MergeGivesTheLoadedValuesToTheirNamesakes) {
  NamedValueList* live = obj_named_list_alloc(f_.ctx());
  NamedValueList* loaded = obj_named_list_alloc(f_.ctx());
  ASSERT_EQ(obj_named_list_init(f_.ctx(), live, 2, 1, 0), 0);
  ASSERT_EQ(obj_named_list_init(f_.ctx(), loaded, 2, 0, 1), 0);
  EXPECT_EQ(live->flags, 0x01);
  eng_array_append(f_.ctx(), &live->entries, entry(f_.ctx(), "a", 1));
  eng_array_append(f_.ctx(), &live->entries, entry(f_.ctx(), "ab", 2));
  eng_array_append(f_.ctx(), &loaded->entries, entry(f_.ctx(), "ab", 20));
  eng_array_append(f_.ctx(), &loaded->entries, entry(f_.ctx(), "zz", 30));
  uint32_t at = 9;
  // Length 2 cuts "abc" to "ab", the entry at index 1; with length 0 below, the whole name "b" is
  // looked for.
  EXPECT_EQ(obj_named_list_find(live, "abc", 2, &at), 0);  // by the given length
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(obj_named_list_find(live, "b", 0, &at), -255);
  EXPECT_EQ(obj_named_list_merge(f_.ctx(), live, live), -255);  // neither side wins
  EXPECT_EQ(static_cast<NamedValueEntry*>(live->entries.items[1])->value32, 2);
  ASSERT_EQ(obj_named_list_merge(f_.ctx(), live, loaded), 0);
  EXPECT_EQ(static_cast<NamedValueEntry*>(live->entries.items[0])->value32, 1);
  EXPECT_EQ(static_cast<NamedValueEntry*>(live->entries.items[1])->value32, 20);
  EXPECT_EQ(live->entries.count, 2u);  // a name only the loaded set has is not added
  EXPECT_EQ(obj_named_list_free(f_.ctx(), live), 0);
  EXPECT_EQ(obj_named_list_free(f_.ctx(), loaded), 0);
}

TEST_F(NamedValues, EntrySizeFollowsWhatIsWritten) {
  BookmarkEntry e{};
  // The 19 bytes are an empty title (2), the page reference (6), a flag byte (1), the position
  // (4), two 16-bit values (4) and an empty date (2).
  EXPECT_EQ(obj_user_entry_write(f_.ctx(), 0, &e), 19u);  // no page: no title, no date
  e.page_id = 5;
  e.name[0] = 0x3042;  // three bytes in UTF-8
  std::snprintf(e.time_stamp, sizeof e.time_stamp, "%s", zktest::kStamp);
  char label[] = "note";
  e.comment = label;
  // Added are 3 bytes of title, 2 + 4 for the label with its length, and the 19 characters of the
  // date, whose length field was already counted.
  EXPECT_EQ(obj_user_entry_write(f_.ctx(), 0, &e), 19u + 3 + 6 + 19);
}

}  // namespace
