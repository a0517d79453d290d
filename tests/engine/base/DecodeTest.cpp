#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ResourceFixture.h"

namespace {

std::string segment(uint8_t marker, const std::string& body) {
  uint32_t n = static_cast<uint32_t>(body.size() + 2);
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n)} + body;
}

// A frame header: precision 8, 16 x 8 pixels, components with sampling 2 x 2.
std::string frame(uint8_t marker, int components) {
  std::string body = {8, 0, 8, 0, 16, static_cast<char>(components)};
  for (int c = 0; c < components; ++c) body += std::string{static_cast<char>(c + 1), '\x22', 0};
  return segment(marker, body);
}

std::string jpeg(const std::string& middle) {
  return "\xFF\xD8" + segment(0xE0, "JFIF" + std::string(10, '\0')) + middle + segment(0xDA, std::string(8, 1)) +
         "\x12\x34\xFF\xD9";
}

int prepare(std::string& bytes) {
  return eng_jpeg_prepare(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

TEST(Jpeg, FrameHeadersAndBoundedSegments) {
  struct {
    std::string bytes;
    int result;
    bool patched;
  } cases[] = {
      {jpeg(frame(0xC0, 1)), 0, true},                          // baseline grey: sampling made 1 x 1
      {jpeg(frame(0xC0, 3)), 0, false},                         // baseline colour left alone
      {jpeg(frame(0xC1, 1)), 0, false},                         // extended
      {jpeg(frame(0xC2, 1)), 0, false},                         // progressive
      {jpeg(segment(0xC4, "huff") + "\xFF\xFF" + frame(0xC0, 1)), 0, true},  // tables and fill bytes
      {jpeg("\xFF\xD0" + frame(0xC0, 1)), 0, true},             // a standalone marker
      {jpeg(frame(0xC3, 1)), -249, false},                      // lossless
      {jpeg(frame(0xC9, 1)), -249, false},                      // arithmetic coding
      {jpeg(""), -249, false},                                  // image data before any frame
      {"\xFF\xD8\xFF\xD9", -249, false},
      {"\x89PNG\r\n\x1a\n", -249, false},
      {jpeg(segment(0xC0, std::string{8, 0, 8, 0, 16, 0})), -249, false},  // no components
      {jpeg(segment(0xC0, std::string{8, 0, 8, 0, 16, 2, 1, 0x22, 0})), -249, false},  // too short for two
      {std::string("\xFF\xD8\xFF\xE0\x00\x01", 6) + frame(0xC0, 1), -249, false},  // a length below 2
      {"\xFF\xD8\xFF\xE0\x7F\xFF" + frame(0xC0, 1), -249, false},   // a length past the end
      {std::string("\xFF\xD8\x00", 3) + frame(0xC0, 1), -249, false},  // garbage between segments
  };
  for (auto& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(prepare(bytes), c.result);
    size_t sof = c.bytes.find("\x10\x01");  // width 16, then the component count
    if (c.result == 0 && sof != std::string::npos) {
      EXPECT_EQ(bytes[sof + 3], c.patched ? '\x11' : '\x22');
    }
  }
  // No cut of a valid image reads past its end.
  std::string whole = jpeg(segment(0xDB, std::string(65, 3)) + frame(0xC0, 1));
  size_t frame_end = whole.find('\xDA') - 1;
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
    int r = eng_jpeg_prepare(cut.data(), static_cast<uint32_t>(n));
    EXPECT_EQ(r, n >= frame_end ? 0 : -249) << n;
  }
  EXPECT_EQ(eng_jpeg_prepare(nullptr, 10), -249);
}

TEST(Decode, PoolReserveEvictsAtMostFourRounds) {
  zktest::EngineFixture f(256 * 1024);
  DocumentRecord document{};
  uint32_t out = 9;
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 1, 1000, nullptr), -252);
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 1, 1000, &out), -255);  // no document
  f.viewer()->document = &document;
  // Decoded references of 16 KiB each, one per level from -3 to 1.
  std::vector<ResourceRef*> refs;
  auto cache = [&]() {
    refs.clear();
    for (int16_t level = -3; level <= 1; ++level) {
      ResourceRef* r = zktest::listed_resource(f.ctx(), &document.resources, "x.png");
      PixbufDescriptor desc{64, 128, 16, 3, 0};
      r->data = obj_pixbuf_create(f.ctx(), &desc);
      r->data->key = 0;
      r->level = level;
      refs.push_back(r);
    }
  };
  cache();
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 1, 1000, &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_NE(refs[0]->data, nullptr);  // enough already: nothing evicted

  // Fill the pool; each round evicts the lowest level.
  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 16 * 1024)) hog.push_back(p);
  std::vector<void*> crumbs;
  while (void* p = eng_pool_alloc(f.pool(), 8)) crumbs.push_back(p);
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 2, 40 * 1024, &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(refs[2]->data, nullptr);  // three rounds
  EXPECT_NE(refs[3]->data, nullptr);
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 2, 200 * 1024, &out), 0);
  EXPECT_EQ(out, 0u);  // the rest was not enough
  EXPECT_EQ(refs[4]->data, nullptr);
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 2, 200 * 1024, &out), 0);  // nothing left to evict
  EXPECT_EQ(out, 0u);

  lay_resources_free_all(f.ctx(), &document.resources, 0);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  hog.clear();
  cache();
  while (void* p = eng_pool_alloc(f.pool(), 16 * 1024)) hog.push_back(p);
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 2, 200 * 1024, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(refs[3]->data, nullptr);
  EXPECT_NE(refs[4]->data, nullptr);  // at most four rounds
  EXPECT_EQ(eng_pool_reserve(f.ctx(), 4, 200 * 1024, &out), -255);  // no such level
  lay_resources_free_all(f.ctx(), &document.resources, 0);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  for (void* p : crumbs) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

TEST(Decode, BlobPairs) {
  zktest::EngineFixture f(64 * 1024);
  uint32_t used = f.pool()->used;
  ZkBlobPair* p = eng_blob_pair_new(f.ctx());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(eng_blob_pair_init(p), 0);
  const uint8_t a[] = {1, 2, 3};
  ASSERT_EQ(eng_blob_pair_set_first(f.ctx(), p, a, 3), 0);
  ASSERT_EQ(eng_blob_pair_set_first(f.ctx(), p, a, 2), 0);  // the old copy is given back
  ASSERT_EQ(eng_blob_pair_set_second(f.ctx(), p, a + 1, 2), 0);
  EXPECT_EQ(p->first_size, 2);
  EXPECT_EQ(p->second[1], 3);
  EXPECT_EQ(eng_blob_pair_set_second(f.ctx(), p, a, 0x10000), -252);
  EXPECT_EQ(eng_blob_pair_init(nullptr), -255);
  EXPECT_EQ(eng_blob_pair_free(f.ctx(), p), 0);
  EXPECT_EQ(f.pool()->used, used);
}

TEST(Decode, PendingFlushFreesEveryEntryFromTheFront) {
  zktest::EngineFixture f(64 * 1024);
  ZkPtrArray* pending = &f.globals()->file_cache;
  EXPECT_EQ(eng_pending_flush(f.ctx()), 0);  // nothing pending
  uint32_t before = f.pool()->used;
  const uint8_t bytes[] = {1, 2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    ZkBlobPair* p = eng_blob_pair_new(f.ctx());
    ASSERT_NE(p, nullptr);
    eng_blob_pair_init(p);
    eng_blob_pair_set_first(f.ctx(), p, bytes, 4);
    if (i != 1) eng_blob_pair_set_second(f.ctx(), p, bytes, 2);
    ASSERT_EQ(eng_array_append(f.ctx(), pending, p), 0);
  }
  ASSERT_EQ(eng_array_append(f.ctx(), pending, nullptr), 0);  // a hole is skipped
  uint32_t storage = f.pool()->used;
  EXPECT_EQ(eng_pending_flush(f.ctx()), 0);
  EXPECT_EQ(eng_ptrarray_count(pending), 0u);
  EXPECT_LT(f.pool()->used, storage);
  eng_ptrarray_free(f.ctx(), pending);
  EXPECT_EQ(f.pool()->used, before);  // both blocks of every entry and the entries
  eng_ptrarray_init(f.ctx(), pending, 0, 1);
  EXPECT_EQ(eng_pending_flush(nullptr), -255);
}

}  // namespace
