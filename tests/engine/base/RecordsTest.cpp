#include <gtest/gtest.h>

#include "engine/compose/zkcompose.h"
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MigFixture.h"
#include "tests/engine/support/ResourceFixture.h"

namespace {

TEST(Records, CellsStackAndUnstack) {
  zktest::EngineFixture f(64 * 1024);
  uint32_t used = f.pool()->used;
  ZkListCell head;
  ASSERT_EQ(eng_cell_init(&head), 0);
  void* out = &head;
  EXPECT_EQ(eng_cell_pop(f.ctx(), &head, &out), -255);  // empty
  EXPECT_EQ(out, nullptr);
  int a = 1, b = 2;
  ASSERT_EQ(eng_cell_push(f.ctx(), &head, &a), 0);
  ASSERT_EQ(eng_cell_push(f.ctx(), &head, &b), 0);
  EXPECT_EQ(eng_cell_pop(f.ctx(), &head, &out), 0);
  EXPECT_EQ(out, &b);
  EXPECT_EQ(eng_cell_push(f.ctx(), nullptr, &a), -255);
  EXPECT_EQ(eng_cell_free_chain(f.ctx(), head.next), 0);
  head.next = nullptr;
  EXPECT_EQ(eng_cell_free_chain(f.ctx(), head.next), -255);
  EXPECT_EQ(f.pool()->used, used);

  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  EXPECT_EQ(eng_cell_push(f.ctx(), &head, &a), -255);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(head.next, nullptr);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

TEST(Records, RangesCursorsAndReadersStartUnset) {
  ZkTextRange r;
  ASSERT_EQ(eng_range_init(&r), 0);
  EXPECT_EQ(r.start.position, 0x7FFFFFFF);
  EXPECT_EQ(r.end.position, 0x7FFFFFFF);
  EXPECT_EQ(r.start.offset, -1);
  EXPECT_EQ(r.end.node, nullptr);
  ZkTextRangeEx x;
  ASSERT_EQ(eng_range_init_ex(&x), 0);
  EXPECT_EQ(x.step, 20);
  EXPECT_EQ(static_cast<uint64_t>(x.extra), 0xFFFFFFFFull);
  EXPECT_EQ(eng_range_init(nullptr), -252);
  EXPECT_EQ(eng_range_init_ex(nullptr), -252);

  zktest::EngineFixture f(64 * 1024);
  uint32_t used = f.pool()->used;
  ZkFlowCursor* c = eng_cursor_alloc(f.ctx());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(eng_cursor_init(c), 0);
  EXPECT_EQ(c->position, -1);
  EXPECT_EQ(c->block_index, -1);
  EXPECT_EQ(c->entries.step, 1);
  c->buffer = static_cast<uint8_t*>(eng_pool_alloc(f.pool(), 40));
  auto* first = static_cast<ObjCursorEntry*>(eng_pool_alloc(f.pool(), sizeof(ObjCursorEntry)));
  ASSERT_NE(first, nullptr);
  *first = ObjCursorEntry{};
  first->extra = eng_pool_alloc(f.pool(), 16);
  ASSERT_EQ(eng_array_append(f.ctx(), &c->entries, first), 0);
  EXPECT_EQ(eng_cursor_free(f.ctx(), c), 0);  // its buffer, its own first entry and that entry's extra go too
  EXPECT_EQ(f.pool()->used, used);

  const uint8_t data[4] = {1, 2, 3, 4};
  ZkByteReader br;
  ASSERT_EQ(eng_byte_reader_init(&br, data, 1093, 4, 1, 0, 4, 2), 0);
  EXPECT_EQ(br.tag, 1093);
  EXPECT_EQ(br.limit, 4);
  EXPECT_EQ(br.extra, nullptr);
  EXPECT_EQ(eng_byte_reader_init(nullptr, data, 0, 0, 0, 0, 0, 0), -252);
}

ZkImageHandle* handle(zktest::EngineFixture& f, uint8_t kind, void* target = nullptr) {
  auto* h = static_cast<ZkImageHandle*>(eng_pool_alloc(f.pool(), sizeof(ZkImageHandle)));
  h->kind = kind;
  h->target = target ? target : h;  // anything non-null
  return h;
}

TEST(Records, SlotTablesReleaseTheirHandles) {
  zktest::EngineFixture f(64 * 1024);
  DocumentRecord document{};
  f.viewer()->document = &document;
  uint32_t used = f.pool()->used;

  ZkImageSlotTable* t = eng_slots_alloc(f.ctx());
  ASSERT_EQ(eng_slots_init(t), 0);
  EXPECT_EQ(t->slot_id, -1);
  t->slot_count = 3;
  t->slots = static_cast<ZkImageHandle**>(eng_pool_calloc(f.pool(), 3, sizeof(ZkImageHandle*)));
  t->slots[0] = handle(f, 1, zktest::listed_resource(f.ctx(), &document.resources, "a.png"));
  TiledImage* tiled = nullptr;
  const std::string header = zktest::mig(100, 100, 50, 50);
  ASSERT_EQ(lay_mig_parse(f.ctx(), reinterpret_cast<const uint8_t*>(header.data()), header.size(), "t.mig", 0,
                          nullptr, 0, &tiled),
            0);
  t->slots[2] = handle(f, kImageTiled, tiled);
  // Slots outside the table are refused, not taken modulo 256.
  EXPECT_EQ(eng_slots_drop(f.ctx(), t, 3), -255);
  EXPECT_EQ(eng_slots_drop(f.ctx(), t, 259), -255);
  EXPECT_EQ(eng_slots_drop(f.ctx(), t, 1), 0);  // an empty slot
  EXPECT_EQ(eng_slots_drop(f.ctx(), t, 0), 0);
  EXPECT_EQ(t->slots[0], nullptr);
  EXPECT_EQ(document.resources.head, nullptr);  // its only holder gone

  ZkParaCacheEntry* e = eng_para_entry_alloc(f.ctx());
  ASSERT_EQ(eng_para_entry_init(e), 0);
  EXPECT_EQ(e->span, 1);
  e->slots = t;
  e->buffer = static_cast<uint8_t*>(eng_pool_alloc(f.pool(), 100));
  EXPECT_EQ(eng_para_entry_free(f.ctx(), e), 0);
  EXPECT_EQ(f.pool()->used, used);  // the tiled image freed too

  ZkImageSlotTable* empty = eng_slots_alloc(f.ctx());
  eng_slots_init(empty);
  empty->buffer = static_cast<uint8_t*>(eng_pool_alloc(f.pool(), 10));
  EXPECT_EQ(eng_slots_free(f.ctx(), empty), 0);
  EXPECT_EQ(f.pool()->used, used);

  // A release while the poll says stop still gives the image back: the
  // clean-up of a stopped read depends on it. A failing one still frees the
  // handle; a reference nobody holds cannot be released.
  ResourceRef* held = zktest::listed_resource(f.ctx(), &document.resources, "c.png", 2);
  ZkImageHandle* stopped = handle(f, 1, held);
  zktest::busy_polls = 0;
  zktest::busy_after = 0;
  f.viewer()->abort_status = 0;
  EXPECT_EQ(eng_image_release(f.ctx(), stopped), 0);
  EXPECT_EQ(held->refcount, 1);  // the other holder keeps it
  // The last holder's release takes the reference out of the list too.
  const int listed = zktest::list_length(&document.resources);
  EXPECT_EQ(eng_image_release(f.ctx(), handle(f, 1, held)), 0);
  EXPECT_EQ(zktest::list_length(&document.resources), listed - 1);
  EXPECT_EQ(f.viewer()->abort_status, 0);
  zktest::busy_after = -1;
  ResourceRef* unheld = zktest::listed_resource(f.ctx(), &document.resources, "b.png", 0);
  ZkImageHandle* h = handle(f, 1, unheld);
  EXPECT_EQ(eng_image_release(f.ctx(), h), -255);
  lay_resources_free_all(f.ctx(), &document.resources, 0);
  EXPECT_EQ(f.pool()->used, used);
}

TEST(Records, SizeClamp) {
  zktest::EngineFixture f(64 * 1024);
  DocumentRecord document{};
  int32_t a = 0, b = 0;
  EXPECT_EQ(eng_size_clamp(f.ctx(), 12, 0, &a, &b), -255);  // no document
  f.viewer()->document = &document;
  struct {
    int32_t size, usable;
  } cases[] = {{0, 1}, {1, 1}, {24, 24}, {255, 255}, {256, 255}, {300, 255}};
  for (auto& c : cases) {
    ASSERT_EQ(eng_size_clamp(f.ctx(), c.size, 0, &a, &b), 0);
    EXPECT_EQ(a, c.usable);
    EXPECT_EQ(b, c.usable);
  }
  EXPECT_EQ(eng_size_clamp(f.ctx(), -1, 0, &a, &b), -255);
  EXPECT_EQ(eng_size_clamp(f.ctx(), 5, 0, nullptr, &b), -255);
  EXPECT_EQ(eng_one(), 1);
}

}  // namespace
