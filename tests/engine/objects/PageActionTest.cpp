// Page action objects held alone: released through their kind and freed,
// and the hit test of their parts.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Checks page action links and the hit test without composing a page. Links built here live in the
// engine pool and are initialized before use; releasing one by its kind frees its strings and the
// object itself, which the tests confirm by comparing the pool's used count. Other cases fill a
// link from a link area and probe the edges of a hit part.
PageActionObject* new_link(zktest::EngineFixture& f) {
  auto* link = static_cast<PageActionObject*>(eng_pool_alloc(f.pool(), sizeof(PageActionObject)));
  if (link) obj_link_init(link);
  return link;
}

TEST(PageAction, ALinkGoesWithItsStrings) {
  zktest::EngineFixture f(64 * 1024);
  // Taken before the link is allocated, so an equal count after release proves that the object and
  // both strings went back.
  const uint32_t used = f.pool()->used;
  PageActionObject* link = new_link(f);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->kind, kPageActionLink);
  EXPECT_EQ(link->number, -1);
  EXPECT_EQ(link->target_object, 0);
  link->target_name = eng_strdup(f.ctx(), "other.book");
  link->target_mime = eng_strdup(f.ctx(), "text/html");
  EXPECT_EQ(obj_page_object_release(f.ctx(), link), 0);
  EXPECT_EQ(f.pool()->used, used);
  EXPECT_EQ(obj_page_object_release(f.ctx(), nullptr), 0);
  EXPECT_EQ(obj_link_release(f.ctx(), nullptr), 0);
  EXPECT_EQ(obj_link_init(nullptr), -255);

  // A release that refuses still frees the object: nothing else holds it.
  link = new_link(f);
  ASSERT_NE(link, nullptr);
  link->kind = 14;
  EXPECT_EQ(obj_page_object_release(f.ctx(), link), -255);
  EXPECT_EQ(f.pool()->used, used);
}

TEST(PageAction, ALinkAreasTargetIsItsPageAndAnchor) {
  ObjLinkArea area{};
  area.target.page_id = 3;
  area.target.anchor_id = 258;
  PageActionObject link{};
  ASSERT_EQ(obj_link_from_area(&area, &link), 0);
  EXPECT_EQ(link.kind, kPageActionLink);
  EXPECT_EQ(link.link_type, 0);
  EXPECT_EQ(link.target_object, 3);
  EXPECT_EQ(link.target_position, 258);
  // One past the largest signed 32-bit value, 2147483647. It gets its own code, -194, apart from
  // the -255 for a null area.
  area.target.anchor_id = 0x80000000u;  // no text position is that far
  EXPECT_EQ(obj_link_from_area(&area, &link), -194);
  EXPECT_EQ(obj_link_from_area(nullptr, &link), -255);
  zktest::EngineFixture f(16 * 1024);
  EXPECT_EQ(obj_link_action(f.ctx(), nullptr, nullptr, nullptr, 0), -255);
}

TEST(PageAction, PartsHoldTheirNearEdgesOnly) {
  // Starts at 10 and 20 with extents 5 and 4, so it covers 10 to 14 and 20 to 23; 15 and 24 are
  // already outside.
  const ObjHitPart part{10, 20, 5, 4};
  const struct {
    int32_t a, b;
    int inside;
  } cases[] = {{10, 20, 1}, {14, 23, 1}, {15, 20, 0}, {10, 24, 0}, {9, 20, 0}, {12, 19, 0}};
  for (const auto& c : cases) EXPECT_EQ(obj_hit_part_contains(nullptr, &part, c.a, c.b), c.inside) << c.a << "," << c.b;
  // An extent at the edge of 16 bits does not wrap round.
  const ObjHitPart far{INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX};
  // The far edge is 32767 + 32767 = 65534. In 16 bits it would wrap to -2 and the point at 32867
  // would be missed.
  EXPECT_EQ(obj_hit_part_contains(nullptr, &far, INT16_MAX + 100, INT16_MAX + 100), 1);
  EXPECT_EQ(obj_hit_part_contains(nullptr, &far, 0, 0), 0);
  EXPECT_EQ(obj_hit_part_contains(nullptr, nullptr, 0, 0), 0);
}

}  // namespace
