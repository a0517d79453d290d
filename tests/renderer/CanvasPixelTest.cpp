// The writer's golden scripts drawn into a render host's page, whose
// initial flip makes its user space the engine's (y down).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/zkhost.h"
#include "tests/renderer/support/HostSupport.h"
#include "support/TestEnvironment.h"

namespace {

// Draws the scripts of a golden file (each ends with a "--" line) through
// the host's entry into a render host's page.
class Page {
 public:
  void draw(const std::string& name) {
    std::ifstream in(zktest::sourceDir() / "tests/data/canvas" / (name + ".canvas"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    ASSERT_FALSE(all.empty()) << name;
    for (size_t start = 0; start < all.size();) {
      size_t end = all.find("--\n", start);
      std::string script = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      ASSERT_EQ(xsw_run_canvas_script(script.data(), const_cast<void*>(page_.holder())), 0) << name;
      start = end == std::string::npos ? all.size() : end + 3;
    }
  }
  // 0xRRGGBBAA of the pixel at (x, y) from the top left.
  uint32_t at(int x, int y) const { return page_.pixel(x, y); }

 private:
  hosttest::Page page_{64, 48};
};

constexpr uint32_t kNone = 0;

TEST(CanvasPixels, SlantedQuadHasInkOnlyInsideItsEdges) {
  Page page;
  page.draw("quad");  // (5,0) (13,0) (8,20) (0,20) in 248/0/0
  struct Probe {
    int x, y;
    uint32_t want;
  } probes[] = {
      {4, 10, 0xF80000FF}, {9, 10, 0xF80000FF},  // inside both slanted edges
      {1, 10, kNone},      {11, 10, kNone},      // outside the left and the right edge
      {5, 2, 0xF80000FF},  {2, 2, kNone},        // near the top the cell has moved right
      {11, 2, 0xF80000FF}, {1, 18, 0xF80000FF}, {10, 18, kNone},
      {6, 22, kNone},      {20, 10, kNone},
  };
  for (const Probe& p : probes) EXPECT_EQ(page.at(p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST(CanvasPixels, RoundedCornersLeaveTheirOutsideEmpty) {
  Page page;
  page.draw("box_rounded");  // (10,10)-(50,40), blue, radius 8, a red top border of 2
  struct Probe {
    int x, y;
    uint32_t want;
  } probes[] = {
      {11, 11, kNone},      {48, 11, kNone},      {11, 38, kNone},      {48, 38, kNone},  // corners cut
      {14, 14, 0x0000FFFF}, {45, 14, 0x0000FFFF}, {14, 35, 0x0000FFFF}, {45, 35, 0x0000FFFF},
      {10, 25, 0x0000FFFF}, {49, 25, 0x0000FFFF}, {30, 39, 0x0000FFFF},  // straight edges filled
      {30, 10, 0xFF0000FF}, {30, 11, 0xFF0000FF}, {30, 12, 0x0000FFFF},  // the top border band
      {30, 9, kNone},       {9, 25, kNone},       {50, 25, kNone},      {30, 40, kNone},
  };
  for (const Probe& p : probes) EXPECT_EQ(page.at(p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST(CanvasPixels, BordersOfAllStyles) {
  Page page;
  page.draw("box_sides");  // (10,10)-(70,40) in a 64-wide page: the right side is off the page
  // Double left border: two bands of 2 with a gap of 2.
  EXPECT_EQ(page.at(10, 25), 0x010203FF);
  EXPECT_EQ(page.at(11, 25), 0x010203FF);
  EXPECT_EQ(page.at(12, 25), kNone);
  EXPECT_EQ(page.at(13, 25), kNone);
  EXPECT_EQ(page.at(14, 25), 0x010203FF);
  EXPECT_EQ(page.at(15, 25), 0x010203FF);
  EXPECT_EQ(page.at(16, 25), kNone);
  // Dotted top border: dots of 3 with gaps of 3.
  EXPECT_EQ(page.at(16, 11), 0x070809FF);
  EXPECT_EQ(page.at(19, 11), kNone);
  EXPECT_EQ(page.at(22, 11), 0x070809FF);
  EXPECT_EQ(page.at(22, 13), kNone);
  // The dashed bottom side too short for one dash: a solid band of 20.
  EXPECT_EQ(page.at(40, 39), 0x090909FF);
  EXPECT_EQ(page.at(40, 21), 0x090909FF);
  EXPECT_EQ(page.at(40, 19), kNone);
}

TEST(CanvasHost, RefusesWithoutATargetOrPage) {
  std::string script = "context.save();\n";
  EXPECT_EQ(xsw_run_canvas_script(script.data(), nullptr), -255);
  void* no_target = nullptr;
  EXPECT_EQ(xsw_run_canvas_script(script.data(), &no_target), -255);
  hosttest::Page page(4, 4);
  page.host.releaseBitmap();
  EXPECT_EQ(xsw_run_canvas_script(script.data(), const_cast<void*>(page.holder())), -255);
}

}  // namespace
