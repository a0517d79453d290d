// The page-size check of the book properties, the document's local image
// and the member query of a book file.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"
#include "tests/engine/support/PoolFill.h"

namespace {

uint32_t free_bytes(zktest::EngineFixture& f) {
  uint32_t n = 0;
  EXPECT_EQ(eng_pool_free_bytes(f.ctx(), &n), 0);
  return n;
}

// The page of the writing mode is held against the design size; a design
// size of 0 sets no minimum on that side.
TEST(DocSizeCheck, ThePageOfTheWritingModeFitsUnlessBelowTheDesignSize) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  SectionItem& item = one.item;
  DocumentRecord& d = one.doc;
  item.page_sizes[0] = 400, item.page_sizes[10] = 300;
  item.page_sizes[3] = 300, item.page_sizes[13] = 400;  // mode 3 turns the page
  struct Case {
    uint16_t mode;
    int16_t design_w, design_h;
    int32_t fits;
  } const cases[] = {
      {0, 0, 0, 1},     {0, 400, 300, 1}, {0, 401, 300, 0}, {0, 400, 301, 0},
      {0, 0, 301, 0},   {0, 500, 0, 0},   {3, 400, 300, 0}, {3, 300, 400, 1},
  };
  for (const Case& c : cases) {
    d.writing_mode = c.mode;
    d.design_width = c.design_w;
    d.design_height = c.design_h;
    int32_t fits = -1;
    uint16_t a = 0, b = 0;
    EXPECT_EQ(cmd_doc_size_check(f.ctx(), f.viewer(), &fits, &a, &b), 0);
    EXPECT_EQ(fits, c.fits) << c.mode << " " << c.design_w << "x" << c.design_h;
    EXPECT_EQ(a, uint16_t(c.design_w));
    EXPECT_EQ(b, uint16_t(c.design_h));
  }
  int32_t fits = 0;
  EXPECT_EQ(cmd_doc_size_check(f.ctx(), f.viewer(), &fits, nullptr, nullptr), 0);  // the values are optional
  EXPECT_EQ(cmd_doc_size_check(f.ctx(), f.viewer(), nullptr, nullptr, nullptr), -255);
  d.current_index = -1;
  EXPECT_EQ(cmd_doc_size_check(f.ctx(), f.viewer(), &fits, nullptr, nullptr), -255);
  EXPECT_EQ(f.viewer()->last_result, -255);
}

// A PNG or JPEG name becomes the local image (the old one released); any
// other name is refused and leaves none; null releases it. Nothing stays on
// the pool once it is released (the close road: CloseRoadTest).
TEST(DocLocalImage, ANameOfAKnownKindReplacesTheImageAndOthersLeaveNone) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  DocumentRecord& d = one.doc;
  const uint32_t before = free_bytes(f);
  auto set = [&](const char16_t* name) {
    return cmd_doc_set_local_image(f.ctx(), f.viewer(), reinterpret_cast<const uint16_t*>(name));
  };
  struct Case {
    const char16_t* name;
    int32_t result;
    uint8_t kind;
  } const cases[] = {
      {u"photo.JPEG", 0, 2}, {u"pic.png", 0, 0}, {u"a.jpg", 0, 2}, {u"photo.gif", -255, 0},
      {u"png", -255, 0},     {u"x.png.txt", -255, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a local image of its own.
    ASSERT_EQ(set(u"start.png"), 0);
    ResourceRef* old = d.local_image;
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(set(c.name), c.result);
    if (c.result == 0) {
      ASSERT_NE(d.local_image, nullptr);
      EXPECT_NE(d.local_image, old);
      EXPECT_EQ(d.local_image->kind, c.kind);
      EXPECT_EQ(d.local_image->refcount, 1);
      EXPECT_STREQ(d.local_image->name + std::char_traits<char>::length(d.local_image->name) - 6, ":LOCAL");
    } else {
      EXPECT_EQ(d.local_image, nullptr);
    }
  }
  EXPECT_EQ(set(nullptr), 0);
  EXPECT_EQ(d.local_image, nullptr);
  EXPECT_EQ(set(nullptr), 0);  // nothing to release
  EXPECT_EQ(free_bytes(f), before);
}

// Out of pool: the set fails with -17 in the error word, the old image is
// released as on any failure, and nothing is left behind.
TEST(DocLocalImage, AnExhaustedPoolFailsTheSetAndKeepsNothing) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  const uint32_t before = free_bytes(f);
  ASSERT_EQ(cmd_doc_set_local_image(f.ctx(), f.viewer(), reinterpret_cast<const uint16_t*>(u"old.png")), 0);
  {
    zktest::PoolFill fill(f.pool());
    f.globals()->last_error = 0;
    EXPECT_EQ(cmd_doc_set_local_image(f.ctx(), f.viewer(), reinterpret_cast<const uint16_t*>(u"new.png")), -255);
    EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(one.doc.local_image, nullptr);
  EXPECT_EQ(free_bytes(f), before);
}

TEST(DocLocalImage, WithoutADocumentNothingIsSet) {
  zktest::EngineFixture f;
  EXPECT_EQ(cmd_doc_set_local_image(f.ctx(), f.viewer(), reinterpret_cast<const uint16_t*>(u"a.png")), -255);
  f.viewer()->type = 5;
  zktest::OneItemDocument one(f.viewer());
  EXPECT_EQ(cmd_doc_set_local_image(f.ctx(), f.viewer(), reinterpret_cast<const uint16_t*>(u"a.png")), -255);
  EXPECT_EQ(one.doc.local_image, nullptr);
}

// The query always answers 0; its answer goes to out.
TEST(BvfMemberQuery, AnEmptyOrMissingPathIsAnsweredInOut) {
  zktest::EngineFixture f;
  int32_t out = 5;
  EXPECT_EQ(cmd_bvf_member_query(f.ctx(), nullptr, 0, &out), 0);
  EXPECT_EQ(out, ZK_ERR_BVF_ARGUMENT);
  const uint16_t empty[] = {0};
  out = 5;
  EXPECT_EQ(cmd_bvf_member_query(f.ctx(), empty, 0, &out), 0);
  EXPECT_EQ(out, ZK_ERR_BVF_ARGUMENT);
  out = 0;
  EXPECT_EQ(cmd_bvf_member_query(f.ctx(), reinterpret_cast<const uint16_t*>(u"/no/such/book.zbf"), 0, &out), 0);
  EXPECT_LT(out, 0);
  EXPECT_EQ(cmd_bvf_member_query(f.ctx(), empty, 0, nullptr), 0);
}

}  // namespace
