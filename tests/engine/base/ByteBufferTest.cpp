#include <gtest/gtest.h>

#include <string>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

std::string text(const ByteBuffer& b) {
  return b.data ? std::string(reinterpret_cast<char*>(b.data), static_cast<size_t>(b.length)) : std::string();
}

TEST(ByteBuffer, GrowsInWholeSteps) {
  zktest::EngineFixture f(64 * 1024);
  ByteBuffer b{};
  EXPECT_EQ(eng_bytebuf_init(f.ctx(), &b, 0, 5), 0);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(eng_bytebuf_append_byte(f.ctx(), &b, 'a'), 0);
  EXPECT_EQ(b.capacity, 5);  // step + 1 bytes of storage
  EXPECT_EQ(eng_bytebuf_append_byte(f.ctx(), &b, 0), -255);
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &b, ""), 0);
  EXPECT_EQ(text(b), "a");

  ByteBuffer c{};
  EXPECT_EQ(eng_bytebuf_init(f.ctx(), &c, 10, 5), 0);
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &c, "0123456789ab"), 0);
  EXPECT_EQ(c.capacity, 15);
  EXPECT_EQ(text(c), "0123456789ab");
  EXPECT_EQ(c.data[c.length], 0);
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &c, "cde"), 0);  // fits exactly
  EXPECT_EQ(c.capacity, 15);
  EXPECT_EQ(eng_bytebuf_append_byte(f.ctx(), &c, 'f'), 0);
  EXPECT_EQ(c.capacity, 20);
  EXPECT_EQ(text(c), "0123456789abcdef");

  EXPECT_EQ(eng_bytebuf_init(f.ctx(), nullptr, 1, 1), -255);
  EXPECT_EQ(eng_bytebuf_init(f.ctx(), &b, -1, 1), -255);
  EXPECT_EQ(eng_bytebuf_init(f.ctx(), &b, 1, 0), -255);
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &b, nullptr), -255);
}

TEST(ByteBuffer, ClearReserveAndRelease) {
  zktest::EngineFixture f(128 * 1024);
  ByteBuffer big{}, small{};
  eng_bytebuf_init(f.ctx(), &big, 20480, 10240);
  eng_bytebuf_init(f.ctx(), &small, 10240, 10240);
  eng_bytebuf_append_str(f.ctx(), &big, "x");
  eng_bytebuf_append_str(f.ctx(), &small, "y");
  EXPECT_EQ(eng_bytebuf_clear(f.ctx(), &big, 10240), 0);
  EXPECT_EQ(big.data, nullptr);
  EXPECT_EQ(big.capacity, 0);
  EXPECT_EQ(eng_bytebuf_clear(f.ctx(), &small, 10240), 0);
  ASSERT_NE(small.data, nullptr);
  EXPECT_EQ(small.length, 0);
  EXPECT_EQ(small.data[0], 0);
  EXPECT_EQ(eng_bytebuf_clear(f.ctx(), &small, -1), -255);

  uint8_t* before = small.data;
  EXPECT_EQ(eng_bytebuf_reserve(f.ctx(), &small, 100, small.capacity, 7), 0);
  EXPECT_EQ(small.data, before);  // big enough: emptied in place
  EXPECT_EQ(small.step, 7);
  EXPECT_EQ(eng_bytebuf_reserve(f.ctx(), &small, 20000, small.capacity, 7), 0);
  EXPECT_EQ(small.capacity, 20000);
  EXPECT_EQ(eng_bytebuf_reserve(f.ctx(), &small, 1, 1, 0), -255);
  EXPECT_EQ(eng_bytebuf_release(f.ctx(), &small), 0);
  EXPECT_EQ(small.data, nullptr);
  EXPECT_EQ(eng_bytebuf_release(f.ctx(), nullptr), -255);
}

TEST(ByteBuffer, AbortAndOutOfMemoryKeepContent) {
  zktest::EngineFixture f(1024);
  ByteBuffer b{};
  eng_bytebuf_init(f.ctx(), &b, 4, 4);
  eng_bytebuf_append_str(f.ctx(), &b, "ab");
  f.viewer()->stop_request = 1;
  EXPECT_EQ(eng_bytebuf_append_byte(f.ctx(), &b, 'c'), -253);
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &b, "c"), -253);
  EXPECT_EQ(f.viewer()->abort_status, -253);
  EXPECT_EQ(text(b), "ab");
  f.viewer()->stop_request = 0;

  f.root()->used = 0xF000000;
  EXPECT_EQ(eng_bytebuf_append_str(f.ctx(), &b, std::string(2000, 'z').c_str()), -17);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(text(b), "ab");
  EXPECT_EQ(b.capacity, 4);
  f.root()->used = 1024;
}

}  // namespace
