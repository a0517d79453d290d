// Region objects drawn on a painted page: hidden, shown by the host, or the
// placeholder box where nothing can be shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "tests/engine/objects/RunFixture.h"
#include "tests/engine/support/MemoryBook.h"

namespace {

// Answers 0 to whatever is reported, so the tests see the drawing code's own choices and not a
// refusal by the host.
int32_t accept_report(void*, int32_t, const HostObjectReport*) { return 0; }

// Holds one record, one flow and one object list for a test. The tests change the record between
// draws, and since a draw stores the object's id in host_id, that field must go back to 0 before
// the record can stand for a new object.
class RegionObjectDraw : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    zktest::book = {{"clip.mp4", std::string(64, 'v')}, {"page.html", std::string(8, 'h')}};
    f_.globals()->book_resources = &zktest::kMemoryBook;
    f_.viewer()->object_callback = accept_report;
    list_ = lay_objects_alloc(ctx());
    ASSERT_EQ(lay_objects_init(ctx(), list_), 0);
    doc_.host_objects = list_;
    item_.flow = &flow_;
    flow_.background_state = 0x04;
    record_.base.kind = 3;
    record_.base.owner = &flow_;
    // The edges are inclusive: 10 to 49 is 40 wide and 10 to 39 is 30 high, which the fill test
    // reads back as 40x30.
    const int16_t box[4] = {10, 10, 49, 39};
    std::memcpy(record_.base.box, box, sizeof box);
    record_.source = const_cast<char*>("clip.mp4");
    record_.mime = const_cast<char*>("video/mp4");
    std::memcpy(area_, item_.area, sizeof area_);
  }
  void TearDown() override {
    EXPECT_EQ(lay_objects_free(ctx(), list_), 0);
    zktest::book.clear();
    f_.globals()->book_resources = nullptr;
    RunFixture::TearDown();
  }
  bool placeholder_drawn() {
    // A search from position 0 is a prefix test, so one logged entry that begins with "line"
    // counts as the placeholder.
    return std::any_of(log().begin(), log().end(), [](const std::string& e) { return e.rfind("line", 0) == 0; });
  }
  HostObject* entry(uint32_t i) { return static_cast<HostObject*>(list_->entries.items[i]); }

  HostObjectList* list_ = nullptr;
  ZkFlowRecord flow_{};
  RegionObjectRecord record_{};
  int16_t area_[4]{};
};

TEST_F(RegionObjectDraw, HostObjectsAreRegisteredThenKeptHiddenWhileNothingIsAnimated) {
  ASSERT_EQ(lay_region_object_draw(ctx(), &record_), 0);
  ASSERT_EQ(list_->entries.count, 1u);
  EXPECT_EQ(entry(0)->state, kHostObjShown1);
  EXPECT_EQ(record_.host_id, 1);
  EXPECT_FALSE(placeholder_drawn());
  EXPECT_EQ(std::memcmp(item_.area, area_, sizeof area_), 0);  // the drawing area is given back

  // A page without animated region objects hides the known object and
  // makes no new one.
  flow_.background_state = 0;
  ASSERT_EQ(lay_region_object_draw(ctx(), &record_), 0);
  EXPECT_EQ(entry(0)->state, kHostObjHidden);
  // The copy with id 0 stands for an object the list has not met. While nothing is animated it
  // must add no entry, so the count stays at 1.
  RegionObjectRecord other = record_;
  other.host_id = 0;
  ASSERT_EQ(lay_region_object_draw(ctx(), &other), 0);
  EXPECT_EQ(list_->entries.count, 1u);
  EXPECT_TRUE(log().empty());
}

TEST_F(RegionObjectDraw, WhatCannotBeShownGetsThePlaceholderBox) {
  struct {
    const char* what;
    const char* mime;
    int32_t activation;
    int16_t fixed_view;
    bool placeholder;
  } cases[] = {
      {"host object the host cannot render", "text/html", 0, 0, true},
      {"host object in fixed view", "text/html", 0, 2, false},
      {"engine image that cannot be loaded", "image/png", 1, 0, true},
      {"missing image in fixed view", "image/png", 1, 2, false},
  };
  for (auto& c : cases) {
    // The placeholder check looks through the whole log, so lines from the first case would spoil
    // the second one, which expects none.
    zktest::draw_host_record();
    record_.mime = const_cast<char*>(c.mime);
    // The page exists in the book, so its placeholder comes from the type and not from missing
    // data; the image name is missing from the book.
    record_.source = const_cast<char*>(c.activation ? "none.png" : "page.html");
    record_.activation = c.activation;
    record_.host_id = 0;
    doc_.fixed_view = c.fixed_view;
    ASSERT_EQ(lay_region_object_draw(ctx(), &record_), 0) << c.what;
    EXPECT_EQ(placeholder_drawn(), c.placeholder) << c.what;
    EXPECT_EQ(std::memcmp(item_.area, area_, sizeof area_), 0) << c.what;
  }
  // Fixed view registers nothing; the image is the engine's own.
  EXPECT_EQ(list_->entries.count, 1u);
}

TEST_F(RegionObjectDraw, BackgroundColourFillsTheBoxFirst) {
  uint8_t red[3] = {255, 0, 0};
  record_.background = red;
  record_.activation = 1;  // no image: the placeholder follows the fill
  ASSERT_EQ(lay_region_object_draw(ctx(), &record_), 0);
  ASSERT_FALSE(log().empty());
  // Full red fills the top five bits of a 16-bit 5-6-5 pixel: 31 shifted left by 11 is 0xF800.
  EXPECT_EQ(log().front(), "fill 10,10 40x30 #f800");
  EXPECT_TRUE(placeholder_drawn());

  EXPECT_EQ(lay_region_object_draw(ctx(), nullptr), -255);
  record_.base.owner = nullptr;
  EXPECT_EQ(lay_region_object_draw(ctx(), &record_), -255);
}

}  // namespace
