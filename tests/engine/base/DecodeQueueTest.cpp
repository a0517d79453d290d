#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/ResourceFixture.h"
#include "tests/engine/support/TimerFakes.h"

namespace {

std::map<std::string, std::string>& g_book = zktest::book;
const ZkBookResourceOps& kBook = zktest::kMemoryBook;

constexpr uint32_t kSession = 7;

// A viewer with a document of one section whose image header is set, the
// document registered with the completion dispatch.
class DecodeQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    g_book = {{"a.png", "\x11png"}, {"b.png", "\x22png"}, {"c.png", "\x33png"}};
    f_.globals()->book_resources = &kBook;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.decode_session = kSession;
    doc_.redraw_state = &redraw_;
    item_.document = &doc_;
    item_.image_header = &header_;
    // A bare header of an image-object flow: its handlers are scripted, the
    // page draw logging the ordinary redraw.
    flow_.op_kind = 8;
    zktest::flow_fakes.imgflow_scripted = true;
    item_.flow = &flow_;
    ASSERT_EQ(eng_decode_queue_init(&item_.decode_queue), 0);
    f_.viewer()->document = &doc_;
    f_.register_session(kSession);
  }
  void TearDown() override {
    eng_decode_queue_release(f_.ctx(), queue());
    for (ResourceRef* r : made_) {
      if (r->data && !r->shared_pixels) obj_pixbuf_free(f_.ctx(), r->data);
      std::free(r->pixels);
      delete r;
    }
    EXPECT_EQ(zktest::live_infos, 0);
  }
  DecodeQueue* queue() { return &item_.decode_queue; }
  ResourceRef* resource(const char* name, uint8_t kind = 0, int16_t level = 1) {
    auto* r = new ResourceRef{};
    r->name = const_cast<char*>(name);
    r->kind = kind;
    r->level = level;
    r->refcount = 1;
    made_.push_back(r);
    return r;
  }
  uint32_t queued() {
    uint32_t n = 0;
    for (ZkListNode* node = queue()->entries.head; node; node = node->next) ++n;
    return n;
  }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  SectionItem item_{};
  ZkContentHeader flow_{};
  SectionItem* items_[1]{};
  RedrawState redraw_{1};
  SectionImageHeader header_{};
  std::vector<ResourceRef*> made_;
};

TEST_F(DecodeQueueTest, ARequestStartsOneJobAndItsCompletionFillsThePixels) {
  ResourceRef* a = resource("a.png");
  BlendBuffer* buffer = eng_image_request(f_.ctx(), a, 8, 4);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->width, 8);
  EXPECT_EQ(buffer->key, -1);  // not yet filled
  ASSERT_EQ(zktest::jobs.size(), 1u);
  EXPECT_EQ(zktest::jobs[0].bytes, "\x11png");
  EXPECT_EQ(zktest::jobs[0].max_width, 8);
  EXPECT_EQ(zktest::jobs[0].session, kSession);
  EXPECT_EQ(a->state, 1);
  EXPECT_EQ(doc_.jobs_in_flight, 1);

  // Asked again while queued: the same buffer, no second job.
  EXPECT_EQ(eng_image_request(f_.ctx(), a, 8, 4), buffer);
  EXPECT_EQ(zktest::jobs.size(), 1u);

  // Nothing completes on its own: the binding's loop reports after the command.
  EXPECT_EQ(buffer->key, -1);
  EXPECT_EQ(zktest::run_jobs(), 1);
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->state, 2);
  EXPECT_EQ(a->data, buffer);
  EXPECT_EQ(buffer->key, 0);
  EXPECT_EQ(buffer->pixels[0], 0x11);
  EXPECT_EQ(a->pixels, nullptr);  // encoded bytes unloaded
  EXPECT_EQ(doc_.jobs_in_flight, 0);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(zktest::redraws, std::vector<std::string>{"page"});
  EXPECT_EQ(redraw_.drawing_enabled, 1);
}

TEST_F(DecodeQueueTest, APictureDroppedAfterItsDecodeIsDecodedAgain) {
  ResourceRef* a = resource("a.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 8, 4), nullptr);
  ASSERT_EQ(zktest::run_jobs(), 1);
  ASSERT_EQ(a->state, 2);
  // Evicted: the bitmap goes, the finished mark stays behind.
  ASSERT_EQ(lay_resource_detach(f_.ctx(), a), 0);
  ASSERT_EQ(a->data, nullptr);
  BlendBuffer* again = eng_image_request(f_.ctx(), a, 8, 4);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(zktest::jobs.size(), 2u);
  EXPECT_EQ(a->state, 1);
  EXPECT_EQ(zktest::run_jobs(), 1);
  EXPECT_EQ(again->key, 0);
  EXPECT_EQ(again->pixels[0], 0x11);
}

TEST_F(DecodeQueueTest, JobsRunOneAtATimeInOrderOfRequest) {
  ResourceRef* r[] = {resource("a.png"), resource("b.png"), resource("c.png")};
  for (ResourceRef* x : r) ASSERT_NE(eng_image_request(f_.ctx(), x, 2, 2), nullptr);
  EXPECT_EQ(zktest::jobs.size(), 1u);  // one in flight per document
  EXPECT_EQ(r[1]->ticket, r[0]->ticket + 1);
  EXPECT_EQ(zktest::run_jobs(), 3);
  ASSERT_EQ(zktest::jobs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zktest::jobs[i].resource, r[i]);
    EXPECT_EQ(r[i]->data->pixels[0], 0x11 * (i + 1));
  }
  EXPECT_EQ(zktest::redraws.size(), 1u);  // once the queue has drained
}

TEST_F(DecodeQueueTest, ABadImageIsMarkedAndTheQueueGoesOn) {
  g_book["broken.jpg"] = std::string("\xFF\xD8\xFF\xE0\x00\x40", 6);  // segment runs past the end
  ResourceRef* jpeg = resource("broken.jpg", 2);
  ResourceRef* a = resource("a.png");
  ResourceRef* b = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), jpeg, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), b, 2, 2), nullptr);
  zktest::decide = [&](const zktest::HostJob& job) { return job.resource == a ? -255 : 0; };
  zktest::run_jobs();
  EXPECT_EQ(a->status, -249);   // the host could not decode it
  EXPECT_EQ(jpeg->status, -249);  // never reached the host
  EXPECT_EQ(b->status, 0);
  EXPECT_EQ(b->data->key, 0);
  EXPECT_EQ(zktest::jobs.size(), 2u);
  EXPECT_EQ(queued(), 0u);
  // A resource that failed is never asked for again.
  EXPECT_EQ(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  EXPECT_EQ(zktest::jobs.size(), 2u);
}

TEST_F(DecodeQueueTest, ARequestThePumpRefusesLeavesNothingQueued) {
  // A non-database document whose section has no image header: the pump
  // refuses at once.
  item_.image_header = nullptr;
  ResourceRef* a = resource("a.png");
  EXPECT_EQ(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_TRUE(zktest::jobs.empty());
}

TEST_F(DecodeQueueTest, ForeignOrStaleCompletionsChangeNothing) {
  ResourceRef* a = resource("a.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ResourceRef stranger{};
  EXPECT_EQ(eng_decode_complete_entry(a, 0, 99), 0);          // unknown session
  EXPECT_EQ(eng_decode_complete_entry(&stranger, 0, kSession), 0);  // not queued
  doc_.decode_session = 8;
  EXPECT_EQ(eng_decode_complete_entry(a, 0, kSession), 0);    // the document moved on
  doc_.decode_session = kSession;
  EXPECT_EQ(a->state, 1);
  EXPECT_EQ(doc_.jobs_in_flight, 1);
  EXPECT_EQ(stranger.status, 0);
  EXPECT_EQ(zktest::run_jobs(), 1);
  EXPECT_EQ(a->status, 0);
}

TEST_F(DecodeQueueTest, ALateJobOfAnotherTicketOnlyRestartsThePump) {
  ResourceRef* a = resource("a.png");
  ResourceRef* b = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), b, 2, 2), nullptr);
  doc_.expected_ticket = b->ticket;  // as if a had been queued again
  zktest::run_jobs();
  EXPECT_TRUE(zktest::freed.empty());  // a is still held
  // a's pixels were not taken from the late job; it ran again, then b.
  ASSERT_EQ(zktest::jobs.size(), 3u);
  EXPECT_EQ(zktest::jobs[1].resource, a);
  EXPECT_EQ(zktest::jobs[2].resource, b);
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(b->data->key, 0);
}

TEST_F(DecodeQueueTest, OutOfMemoryRetriesAfterEvictionElseMarksTheResource) {
  struct {
    bool evictable;
    uint16_t header_flags;
    int32_t status;
    size_t jobs;
  } cases[] = {
      {true, 0, 0, 2},       // evicted something: the job runs again
      {false, 0, -249, 1},   // nothing to evict: an error
      {false, 8, -17, 1},    // ... or out of memory when the header says so
  };
  for (auto& c : cases) {
    zktest::reset_fakes();
    header_.flags = c.header_flags;
    ResourceRef* a = resource("a.png");
    int failures = 1;
    zktest::decide = [&](const zktest::HostJob&) { return failures-- > 0 ? -17 : 0; };
    // Something cached below the job's level can be evicted.
    if (c.evictable) {
      ResourceRef* old = zktest::listed_resource(f_.ctx(), &doc_.resources, "old.png");
      PixbufDescriptor desc{2, 2, 16, 3, 0};
      old->data = obj_pixbuf_create(f_.ctx(), &desc);
      old->data->key = 0;
      old->level = 0;
    }
    ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
    zktest::run_jobs();
    EXPECT_EQ(a->status, c.status) << c.header_flags;
    EXPECT_EQ(zktest::jobs.size(), c.jobs);
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(doc_.jobs_in_flight, 0);
  }
}

TEST_F(DecodeQueueTest, AResourceTwiceItsReducedCopyTakesTheCopysBuffer) {
  ResourceRef* copy = resource("a.png");
  copy->max_width = 4;
  copy->max_height = 3;
  ResourceRef* a = resource("a.png");
  a->base = copy;
  a->width = 4, a->height = 3, a->full_width = 8, a->full_height = 6;
  ASSERT_NE(eng_image_request(f_.ctx(), a, 8, 6), nullptr);
  ASSERT_EQ(zktest::jobs.size(), 1u);
  BlendBuffer* copy_buffer = copy->data;
  EXPECT_EQ(zktest::jobs[0].destination, copy_buffer);  // decoded into the reduced copy
  zktest::run_jobs();
  EXPECT_EQ(a->data, copy_buffer);
  EXPECT_EQ(a->shared_pixels, 1);
  EXPECT_EQ(copy->data, nullptr);

  // Not exactly twice: loaded from the copy's pixels instead.
  zktest::reset_fakes();
  ResourceRef* b = resource("b.png");
  b->base = resource("b.png");
  b->base->max_width = 3, b->base->max_height = 3;
  b->width = 3, b->height = 3, b->full_width = 7, b->full_height = 6;
  ASSERT_NE(eng_image_request(f_.ctx(), b, 7, 6), nullptr);
  zktest::run_jobs();
  EXPECT_EQ(b->shared_pixels, 0);
  ASSERT_NE(b->data, nullptr);
  EXPECT_NE(b->data, b->base->data);  // a copy of its own
  EXPECT_EQ(b->data->key, 0);
  EXPECT_EQ(b->data->pixels[0], 0x22);
}

TEST_F(DecodeQueueTest, ReleaseCancelsTheJobAndEmptiesTheQueue) {
  ResourceRef* a = resource("a.png");
  ResourceRef* b = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), b, 2, 2), nullptr);
  // A link waiting for its page; the release frees it and its strings.
  auto* link = static_cast<PageActionObject*>(eng_pool_alloc(f_.pool(), sizeof(PageActionObject)));
  ASSERT_EQ(obj_link_init(link), 0);
  link->target_mime = eng_strdup(f_.ctx(), "text/html");
  item_.pending_object = link;
  EXPECT_EQ(eng_decode_queue_release(f_.ctx(), queue()), 0);
  EXPECT_EQ(zktest::cancels, 1);
  EXPECT_EQ(doc_.jobs_in_flight, 0);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(a->state, 0);
  EXPECT_EQ(a->job, nullptr);
  EXPECT_EQ(a->pixels, nullptr);
  EXPECT_EQ(a->data, nullptr);  // detached
  EXPECT_EQ(item_.pending_object, nullptr);
  EXPECT_EQ(item_.releasing, 0);
  EXPECT_EQ(zktest::run_jobs(), 0);  // a cancelled job is never reported
  EXPECT_TRUE(zktest::redraws.empty());

  EXPECT_EQ(eng_decode_queue_release(f_.ctx(), nullptr), -252);
  doc_.current_index = -1;
  EXPECT_EQ(eng_decode_queue_release(f_.ctx(), queue()), -255);
  doc_.current_index = 0;
}

TEST_F(DecodeQueueTest, RemovingTheEntryAtTheCursorMovesTheCursorOn) {
  ResourceRef* a = resource("a.png");
  ResourceRef* b = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), b, 2, 2), nullptr);
  ASSERT_EQ(queue()->cursor->data, a);
  EXPECT_EQ(eng_decode_queue_remove(f_.ctx(), queue(), a), 0);
  EXPECT_EQ(zktest::cancels, 1);
  EXPECT_EQ(queue()->cursor->data, b);
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(doc_.jobs_in_flight, 0);
  EXPECT_EQ(eng_decode_queue_pump(f_.ctx(), queue()), 0);
  EXPECT_EQ(zktest::jobs.size(), 2u);
  EXPECT_EQ(zktest::jobs[1].resource, b);
  EXPECT_EQ(eng_decode_queue_remove(f_.ctx(), queue(), nullptr), -252);
}

TEST_F(DecodeQueueTest, TheRedrawFollowsTheDocumentAndTheItemFlags) {
  struct {
    uint32_t kind;
    uint16_t flags;
    bool bvf_record;
    const char* redraw;
  } cases[] = {
      // Object and fixed-layout sections are redrawn whole, as the others.
      {0, 0, false, "page"}, {0, 1, false, "page"}, {0, 2, false, "page"},
      {1, 0, false, "db"},   {1, 0, true, "db-object"},
  };
  for (auto& c : cases) {
    zktest::redraws.clear();
    doc_.kind = c.kind;
    item_.flags = c.flags;
    item_.bvf_record = c.bvf_record ? &doc_ : nullptr;
    EXPECT_EQ(eng_decode_redraw_default(f_.ctx(), nullptr), 0);
    EXPECT_EQ(zktest::redraws, std::vector<std::string>{c.redraw});
  }
  EXPECT_EQ(eng_decode_queue_init(nullptr), -252);
}

TEST_F(DecodeQueueTest, WithoutASectionOrImageHeaderNothingIsDecoded) {
  ResourceRef* a = resource("a.png");
  item_.image_header = nullptr;
  EXPECT_EQ(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  EXPECT_TRUE(zktest::jobs.empty());
  EXPECT_EQ(f_.viewer()->stopped, 1);
  EXPECT_EQ(a->data, nullptr);
  f_.viewer()->stopped = 0;
  item_.image_header = &header_;
  doc_.current_index = -1;
  EXPECT_EQ(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  doc_.current_index = 0;
}

}  // namespace

namespace {

TEST_F(DecodeQueueTest, AJobThatEndsAfterTheImageHeaderWentAwayLeavesNothingBehind) {
  ResourceRef* a = resource("a.png");
  cmd_timers_reset(f_.ctx());
  ASSERT_EQ(cmd_timer_start_in(f_.ctx(), 100, 0xFFFF, nullptr, nullptr), 1);
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  item_.image_header = nullptr;
  EXPECT_EQ(zktest::run_jobs(), 1);
  EXPECT_EQ(a->status, -249);
  EXPECT_EQ(a->job, nullptr);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(doc_.jobs_in_flight, 0);
  // The section's timers are stopped with the host tick.
  EXPECT_EQ(f_.ctx()->timers_running, 0);
  EXPECT_EQ(f_.ctx()->timers[0].state, ZK_TIMER_FREE);
  EXPECT_EQ(zktest::tick_stops, 1);
  item_.image_header = &header_;
}

}  // namespace

namespace {

int g_continued = 0;
int continuation(ZkEngineContext*, DocumentRecord*) {
  ++g_continued;
  return 0;
}

// Before another page is shown: loads for a page that is going leave the
// queue (the one in flight cancelled, the finished kept) and the waiting
// animation is dropped; loads of the image-object page still shown go on
// and end in the plain redraw.
TEST_F(DecodeQueueTest, PendingLoadsOfAPageLeftAreCancelled) {
  ResourceRef* done = resource("c.png");
  ASSERT_NE(eng_image_request(f_.ctx(), done, 2, 2), nullptr);
  ASSERT_EQ(zktest::run_jobs(), 1);
  zktest::redraws.clear();
  ResourceRef* a = resource("a.png");
  ResourceRef* b = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), a, 2, 2), nullptr);
  ASSERT_NE(eng_image_request(f_.ctx(), b, 2, 2), nullptr);
  ASSERT_EQ(queued(), 2u);
  ASSERT_EQ(doc_.jobs_in_flight, 1);
  g_continued = 0;
  ASSERT_EQ(eng_frame_record_set(&item_, continuation, &doc_), 0);
  item_.img_pending_show = OBJ_STEP_ENTER;

  ZkContentHeader text{};
  text.op_kind = 1;
  ASSERT_EQ(eng_item_pending_cancel(f_.ctx(), &text, &doc_), 0);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(doc_.jobs_in_flight, 0);
  EXPECT_EQ(a->state, 0);
  EXPECT_EQ(done->state, 2) << "a finished decode is kept";
  EXPECT_EQ(item_.img_pending, nullptr);
  EXPECT_EQ(item_.img_pending_show, 0);
  EXPECT_EQ(g_continued, 0);

  // The shown image-object flow: the loads go on, the page is redrawn.
  ResourceRef* c = resource("b.png");
  ASSERT_NE(eng_image_request(f_.ctx(), c, 2, 2), nullptr);
  ASSERT_EQ(eng_frame_record_set(&item_, continuation, &doc_), 0);
  ASSERT_EQ(eng_item_pending_cancel(f_.ctx(), &flow_, &doc_), 0);
  EXPECT_EQ(queued(), 1u);
  zktest::run_jobs();
  EXPECT_EQ(g_continued, 0);
  EXPECT_EQ(zktest::redraws, std::vector<std::string>{"page"});

  EXPECT_EQ(eng_item_pending_cancel(f_.ctx(), nullptr, &doc_), -252);
  doc_.item_count = 0;
  EXPECT_EQ(eng_item_pending_cancel(f_.ctx(), &text, &doc_), -255);
  doc_.item_count = 1;
}

}  // namespace
