#include <atomic>
#include <chrono>
#include <thread>

#include "tests/engine/bvf/BvfFixture.h"

namespace {

using bvfwriter::Bytes;
using bvfwriter::Container;
using zktest::BvfTest;

TEST_F(BvfTest, HandlesTakeTheLowestFreeSlot) {
  Bytes book = bvfwriter::WriteContainer(bvfwriter::SampleBook(220));
  const uint16_t* path = put(book);
  int32_t a = bvf_handle_open(path, ctx()), b = bvf_handle_open(path, ctx()), c = bvf_handle_open(path, ctx());
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(bvf_handle_close(b, ctx()), 0);
  EXPECT_EQ(bvf_handle_check(b, ctx()), -2);
  EXPECT_EQ(bvf_handle_free_slot(ctx()), 1);
  EXPECT_EQ(bvf_handle_open(path, ctx()), 1);
  EXPECT_EQ(bvf_handle_close(b, ctx()), 0);
  EXPECT_EQ(bvf_handle_close(b, ctx()), -2);

  // Handle numbers outside the table and an empty last slot.
  for (int32_t bad : {256, -1, 1 << 20}) {
    EXPECT_EQ(bvf_member_count(bad, ctx()), -18) << bad;
    EXPECT_EQ(bvf_handle_check(bad, ctx()), -18) << bad;
  }
  EXPECT_EQ(bvf_member_count(255, ctx()), -2);
  EXPECT_EQ(bvf_handle_open(zktest::u16(dir_ + "/missing.zbf").data(), ctx()), -1);
  EXPECT_EQ(bvf_handle_open(nullptr, ctx()), -18);
  // A table without a state block.
  ZkEngineContext bare{};
  EXPECT_EQ(bvf_member_count(0, &bare), -127);
  EXPECT_EQ(bvf_handle_free_slot(&bare), -127);
  EXPECT_EQ(bvf_lock(&bare), -127);
  // Freeing the state closes what is still open.
  bvf_state_free(ctx());
  EXPECT_EQ(zktest::open_files(), 0);
  bvf_state_create(ctx());
}

TEST_F(BvfTest, QueriesOfAnOpenContainer) {
  Container c = bvfwriter::SampleBook(250);
  c.sub_version = 5;
  c.members.push_back({"photo.jpg", Bytes(4, 1), "", 0, {}});
  c.members.push_back({"photo.JPG", Bytes(4, 2), "", 0, {}});
  c.long_extension = true;
  c.charset = std::string(256, 'c');
  int32_t h = open_handle(bvfwriter::WriteContainer(c));
  ASSERT_GE(h, 0);
  char charset[256];
  EXPECT_EQ(bvf_charset_name(h, charset, ctx()), -4);  // 256 characters do not fit
  uint8_t value = 7;
  EXPECT_EQ(bvf_extension_value(h, &value, ctx()), 0);  // no one-byte extension
  EXPECT_EQ(value, 0);
  EXPECT_EQ(bvf_extension_value(h, nullptr, ctx()), -18);
  int32_t count = bvf_member_count(h, ctx());
  ASSERT_EQ(count, 4);
  const char* name = nullptr;
  EXPECT_EQ(bvf_member_name(h, count, &name, ctx()), -18);
  EXPECT_EQ(bvf_member_name(h, -1, &name, ctx()), -18);
  // The handle-level read refuses picture and sound names by their exact suffix.
  uint8_t buffer[16];
  EXPECT_EQ(bvf_handle_read_member(h, "photo.jpg", buffer, sizeof buffer, ctx()), -18);
  EXPECT_EQ(bvf_handle_read_member(h, "photo.JPG", buffer, sizeof buffer, ctx()), 4);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(bvf_handle_read_member(h, "absent", buffer, sizeof buffer, ctx()), -127);
  char format[32], kind[5], a[64], b[64], text_c[256];
  EXPECT_EQ(bvf_format_and_kind(h, format, nullptr, ctx()), -18);
  EXPECT_EQ(bvf_format_and_kind(h, format, kind, ctx()), 0);
  uint8_t type = 0;
  EXPECT_EQ(bvf_revision_item(h, 1, &type, a, b, text_c, ctx()), -18);
  EXPECT_EQ(bvf_revision_item(h, -1, &type, a, b, text_c, ctx()), -18);
  EXPECT_EQ(bvf_revision_count(h, ctx()), 1);
  bvf_handle_close(h, ctx());

  struct {
    const char* name;
    int32_t expected;
  } names[] = {{"a.jpg", -18}, {"a.ccf", -18}, {"a.bmp", -18}, {"a.png", -18}, {"a.dcd", -18},
               {"a.dcc", -18}, {"a.xml", -18}, {"a.wav", -18}, {"a.mp3", -18}, {"a.JPG", 0},
               {"jpg", 0},     {".jpg", -18},  {"a.bvf", 0},   {nullptr, -18}};
  for (const auto& n : names) EXPECT_EQ(bvf_member_name_allowed(n.name), n.expected) << (n.name ? n.name : "null");
}

TEST_F(BvfTest, TheAbortFlagStopsEveryCallWithoutTheLock) {
  int32_t h = open_handle(bvfwriter::WriteContainer(bvfwriter::SampleBook(200)));
  ASSERT_GE(h, 0);
  bvf_abort_set(1, ctx());
  EXPECT_EQ(bvf_aborted(ctx()), 1);
  uint8_t byte = 0;
  char out[256];
  EXPECT_EQ(bvf_member_count(h, ctx()), -23);
  EXPECT_EQ(bvf_extension_value(h, &byte, ctx()), -23);
  EXPECT_EQ(bvf_charset_name(h, out, ctx()), -23);
  EXPECT_EQ(bvf_handle_open(paths_.back().data(), ctx()), -23);
  BvfContainer* c = nullptr;
  EXPECT_EQ(bvf_container_open(&c, paths_.back().data(), 0, ctx()), -23);
  BvfInfoRecord* info = nullptr;
  EXPECT_EQ(bvf_info_new(&info, ctx()), -23);
  // The lock was never taken.
  ASSERT_TRUE(eng_bvf_state(ctx())->lock.try_lock());
  eng_bvf_state(ctx())->lock.unlock();
  bvf_abort_set(0, ctx());  // resume
  EXPECT_EQ(bvf_member_count(h, ctx()), 2);

  // A caller waiting for the lock gives up as soon as an abort is asked for.
  eng_bvf_state(ctx())->lock.lock();
  std::atomic<int32_t> result{1};
  std::thread waiter([&] { result = bvf_member_count(h, ctx()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(result.load(), 1);  // still polling
  bvf_abort_set(1, ctx());
  waiter.join();
  EXPECT_EQ(result.load(), -23);
  eng_bvf_state(ctx())->lock.unlock();
  bvf_abort_set(0, ctx());
  EXPECT_EQ(bvf_handle_close(h, ctx()), 0);
}

}  // namespace
