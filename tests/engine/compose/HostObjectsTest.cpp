#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MemoryBook.h"

namespace {

struct Report {
  int32_t id;
  int32_t state;
  int32_t in_book;
  int32_t size;
  int32_t clip_right;
};
std::vector<Report> g_reports;
int32_t g_answer = 0;

int32_t record_report(void*, int32_t id, const HostObjectReport* r) {
  g_reports.push_back({id, r->state, r->in_book, r->data_size, r->clip_right});
  return g_answer;
}

class HostObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    g_answer = 0;
    zktest::book = {{"clip.mp4", std::string(1234, 'v')}, {"still.png", std::string(99, 'p')}};
    f_.globals()->book_resources = &zktest::kMemoryBook;
    f_.viewer()->document = &doc_;
    f_.viewer()->object_callback = record_report;
    resources_.reserve(16);
    nodes_.reserve(16);
    used_ = f_.pool()->used;
    list_ = lay_objects_alloc(f_.ctx());
    ASSERT_EQ(lay_objects_init(f_.ctx(), list_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(lay_objects_free(f_.ctx(), list_), 0);
    EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind";
  }
  // An object run showing a resource of a type code.
  ObjectNode* run(const char* name, uint8_t code, int16_t w = 40, int16_t h = 30) {
    auto& res = resources_.emplace_back(ResourceRef{});
    res.name = const_cast<char*>(name);
    res.kind = code;
    res.width = w;
    res.height = h;
    auto& node = nodes_.emplace_back(ObjectNode{});
    node.resource = &res;
    return &node;
  }
  int place(ObjectNode* node) {
    const int16_t at[2] = {10, 20};
    const int16_t clip[4] = {10, 20, 40, 30};
    return lay_object_run_register(f_.ctx(), list_, node, at, clip);
  }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  HostObjectList* list_ = nullptr;
  uint32_t used_ = 0;
  // Reserved so that the nodes' resource pointers stay valid.
  std::vector<ResourceRef> resources_;
  std::vector<ObjectNode> nodes_;
};

TEST_F(HostObjectsTest, RunsAreRegisteredReportedAndDroppedWhenNotDrawnAgain) {
  ObjectNode* video = run("clip.mp4", 13);
  ASSERT_EQ(place(video), 0);
  ASSERT_EQ(list_->entries.count, 1u);
  EXPECT_EQ(video->word, 1);  // the id handed out
  auto* e = static_cast<HostObject*>(list_->entries.items[0]);
  EXPECT_EQ(e->state, kHostObjShown1);
  EXPECT_EQ(e->data_size, 1234);
  EXPECT_EQ(e->in_book, 1);
  EXPECT_EQ(e->renderable, 1);

  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].id, 1);
  EXPECT_EQ(g_reports[0].state, kHostObjShown1);
  EXPECT_EQ(g_reports[0].clip_right, 49);  // inclusive
  // Drawn again: reported once more with its new state.
  ASSERT_EQ(place(video), 0);
  EXPECT_EQ(e->state, kHostObjShown);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[1].state, kHostObjShown);
  // Not drawn: reported removed and dropped.
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(g_reports.size(), 3u);
  EXPECT_EQ(g_reports[2].state, kHostObjRemoved);
  EXPECT_EQ(list_->entries.count, 0u);

  // A node that starts by itself; an external one has no data size.
  ObjectNode* autostart = run("clip.mp4", 13);
  autostart->base.word_d = 1;
  ASSERT_EQ(place(autostart), 0);
  EXPECT_EQ(static_cast<HostObject*>(list_->entries.items[0])->state, kHostObjAutostart);
  ObjectNode* external = run("http://example.invalid/v.mp4", 13 | 0x10);
  ASSERT_EQ(place(external), 0);
  auto* ext = static_cast<HostObject*>(list_->entries.items[1]);
  EXPECT_EQ(ext->in_book, 0);
  EXPECT_EQ(ext->data_size, 0);
  // A missing book source cannot be registered.
  EXPECT_EQ(place(run("gone.mp4", 13)), -255);
  EXPECT_EQ(list_->entries.count, 2u);
  // Release reports every renderable entry as removed.
  g_reports.clear();
  ASSERT_EQ(lay_objects_release_all(f_.ctx(), list_), 0);
  EXPECT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(list_->entries.count, 0u);
}

TEST_F(HostObjectsTest, TypeCodesAndRenderability) {
  // Codes 1 and 5 to 8 are never registered; 15 neither.
  for (uint8_t code : {1, 5, 6, 7, 8, 15}) {
    ASSERT_EQ(place(run("still.png", code)), 0) << int(code);
    EXPECT_EQ(list_->entries.count, 0u) << int(code);
  }
  // HTML and Flash are registered but not renderable: the host never hears of them.
  ASSERT_EQ(place(run("still.png", 14)), 0);
  ASSERT_EQ(place(run("still.png", 12)), 0);
  ASSERT_EQ(list_->entries.count, 2u);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(list_->entries.count, 0u);
  EXPECT_STREQ(lay_object_type_mime(2), "image/jpeg");
  EXPECT_EQ(lay_object_type_mime(15), nullptr);
  EXPECT_EQ(lay_object_type_registered(255), 0);
  EXPECT_EQ(lay_object_type_registered(9 | 0x10), 1);
}

TEST_F(HostObjectsTest, RegionObjectsHiddenSuspendedAndFailingHosts) {
  RegionObjectRecord region{};
  region.base.kind = 3;
  region.base.box[0] = 5, region.base.box[1] = 6, region.base.box[2] = 104, region.base.box[3] = 55;
  region.source = const_cast<char*>("clip.mp4");
  region.mime = const_cast<char*>("video/mp4");
  region.alt_source = const_cast<char*>("still.png");
  region.alt_mime = const_cast<char*>("image/png");
  // Hidden or removed without an entry: nothing.
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjHidden), 0);
  EXPECT_EQ(list_->entries.count, 0u);
  EXPECT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjShown), -252);
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjShown1), 0);
  ASSERT_EQ(list_->entries.count, 1u);
  auto* e = static_cast<HostObject*>(list_->entries.items[0]);
  EXPECT_EQ(region.host_id, e->id);
  EXPECT_EQ(e->size[0], 100);
  EXPECT_EQ(e->size[1], 50);
  EXPECT_EQ(e->alt_size, 99);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(g_reports.size(), 1u);
  // Hidden: kept and not reported while it stays hidden.
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjHidden), 0);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjHidden), 0);
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  EXPECT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(list_->entries.count, 1u);

  // The host's error is passed on.
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &region, kHostObjShown1), 0);
  g_answer = -7;
  EXPECT_EQ(lay_objects_notify_host(f_.ctx(), list_), -7);
  g_answer = 0;

  // Suspended: nothing registered, nothing reported.
  list_->notify_enabled = 0;
  RegionObjectRecord other = region;
  other.host_id = 0;
  ASSERT_EQ(lay_region_object_register(f_.ctx(), list_, &other, kHostObjShown1), 0);
  EXPECT_EQ(other.host_id, 0);
  size_t before = g_reports.size();
  ASSERT_EQ(lay_objects_notify_host(f_.ctx(), list_), 0);
  EXPECT_EQ(g_reports.size(), before);
  list_->notify_enabled = 1;
  EXPECT_EQ(lay_objects_notify_host(f_.ctx(), nullptr), -252);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(lay_objects_notify_host(f_.ctx(), list_), -255);
  f_.viewer()->document = &doc_;
}

}  // namespace

namespace {

std::vector<std::pair<std::u16string, std::u16string>> g_media;

int32_t record_media(void*, int32_t id, const HostObjectReport* r) {
  g_reports.push_back({id, r->state, r->in_book, r->data_size, r->clip_right});
  g_media.emplace_back(r->source ? std::u16string(reinterpret_cast<const char16_t*>(r->source)) : u"",
                       r->mime ? std::u16string(reinterpret_cast<const char16_t*>(r->mime)) : u"");
  return g_answer;
}

// A video that is no listed object is reported once under id 0 with its
// source and type when the host renders that type; the strings go back to
// the pool whatever the host answers.
TEST_F(HostObjectsTest, AVideoOutsideTheListIsReportedOnceWhenTheHostRendersIt) {
  f_.viewer()->object_callback = record_media;
  g_media.clear();
  char source[] = "clip.mp4";
  struct Case {
    uint16_t type;
    char* source;
    const char16_t* mime;  // null: nothing reported
  } const cases[] = {
      {3, source, u"video/mp4"}, {2, source, nullptr}, {4, source, nullptr},  // only MP4 is rendered
      {0, source, nullptr},      {9, source, nullptr},       {3, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    for (bool alt : {false, true}) {
      g_reports.clear();
      g_media.clear();
      MediaRecord media{c.source, c.type, 0};
      const int r = alt ? lay_media_notify_alt(f_.ctx(), list_, &media) : lay_media_notify(f_.ctx(), &media);
      EXPECT_EQ(r, 0);
      if (!c.mime) {
        EXPECT_TRUE(g_reports.empty());
        continue;
      }
      ASSERT_EQ(g_reports.size(), 1u);
      EXPECT_EQ(g_reports[0].id, 0);
      EXPECT_EQ(g_media[0].first, u"clip.mp4");
      EXPECT_EQ(g_media[0].second, c.mime);
    }
  }
  EXPECT_EQ(list_->entries.count, 0u);  // a one-off report lists nothing

  MediaRecord media{source, 3, 0};
  // Reports off for the list: only the form that asks the list stays quiet.
  list_->notify_enabled = 0;
  g_reports.clear();
  EXPECT_EQ(lay_media_notify_alt(f_.ctx(), list_, &media), 0);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(lay_media_notify(f_.ctx(), &media), 0);
  EXPECT_EQ(g_reports.size(), 1u);
  list_->notify_enabled = 1;
  // The host's refusal is passed on.
  g_answer = -7;
  EXPECT_EQ(lay_media_notify_alt(f_.ctx(), list_, &media), -7);
  EXPECT_EQ(lay_media_notify(f_.ctx(), &media), -7);
  g_answer = 0;
  // No host callback: nothing to do.
  f_.viewer()->object_callback = nullptr;
  g_reports.clear();
  EXPECT_EQ(lay_media_notify(f_.ctx(), &media), 0);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(lay_media_notify(f_.ctx(), nullptr), ZK_ERR_ARGUMENT);
  // The pool is checked back at its start when the test ends.
}

}  // namespace
