#include <gtest/gtest.h>

#include "platform/core/Geometry.h"

using platform::Point;
using platform::Rect;

TEST(Geometry, EdgesEmptinessAndContainment) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.maxY(), 60);
  EXPECT_EQ(r.midX(), 25);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
  EXPECT_TRUE(Rect(0, 0, -1, 5).isEmpty());
  EXPECT_TRUE(r.containsPoint(Point{10, 20}));
  EXPECT_FALSE(r.containsPoint(Point{40, 30}));  // max edge is outside
}

TEST(Geometry, IntersectionUnionIntegral) {
  Rect a(0, 0, 10, 10), b(5, 5, 10, 10), far(20, 20, 1, 1);
  EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
  EXPECT_EQ(a.intersection(far), Rect());
  EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));  // touching edges do not overlap
  EXPECT_EQ(a.united(b), Rect(0, 0, 15, 15));
  EXPECT_EQ(Rect().united(b), b);
  EXPECT_EQ(Rect(0.5, 0.25, 1.0, 1.0).integral(), Rect(0, 0, 2, 2));
  EXPECT_EQ(Rect(0, 0, -4, 2).standardized(), Rect(-4, 0, 4, 2));
}
