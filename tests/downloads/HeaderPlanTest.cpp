/*
 * Feeds made-up book headers to the function that decides how loading a header goes on: fetch
 * another part, stop because the header is complete, or fall back to the whole file. The parts
 * build on each other, from the first part through body and chapters to the page table, and each
 * call gets all bytes gathered so far plus the size of the entity. A separate check covers the
 * page spans that a finished header yields. Nothing here uses the network.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "downloads/ZKNZknxHeaderPlan.h"

namespace {

// A first part of `length` bytes with tag "zkn", body offset O, N chapters
// and P at its place when they fit.
QByteArray header(qint64 length, qint64 o, qint64 n, qint64 p, const char* tag = "zkn") {
  // Starts from zeros, and put() drops what falls outside, so a header may end before N or P. The
  // tag is copied without such a check, so `length` must reach past byte 76 plus the tag.
  QByteArray b(qsizetype(length), '\0');
  // Writes the lowest byte first: 1000, which is 0x3E8, becomes E8 03 00 00.
  auto put = [&](qint64 at, qint64 v, int width) {
    for (int i = 0; i < width; ++i)
      if (at + i >= 0 && at + i < length) b[qsizetype(at + i)] = char((v >> (8 * i)) & 0xFF);
  };
  std::memcpy(b.data() + 76, tag, std::strlen(tag));
  put(100, o, 4);
  put(o + 18, n, 2);
  // P follows the N chapter entries of 16 bytes. The chapter part thus ends at O + 52 + 16 * N,
  // and the page table takes the next P bytes.
  put(o + 48 + 16 * n, p, 4);
  return b;
}

TEST(ZknxHeaderPlan, FirstPartSteps) {
  using K = ZKNZknxHeaderStep::Kind;
  struct Case {
    const char* name;
    QByteArray bytes;
    qint64 entity;
    K kind;
    quint32 chunk;
    // The next request, and the size to cut the header file to before it, or -1 to keep it. With O
    // = 204000 the chapters start at 204032 and the pages end at 206084, past the 204800 bytes
    // held; the file is cut to 204032 and the chapters are fetched again.
    qint64 location, length, cutTo;
  } cases[] = {
      {"fits", header(204800, 1000, 2, 600), 900000, K::Complete, 0, 0, 0, -1},
      {"short book that fits", header(5000, 1000, 2, 600), 5000, K::Complete, 0, 0, 0, -1},
      {"page table ends at 204800", header(204800, 204800 - 52 - 32 - 600, 2, 600), 900000, K::Complete, 0, 0, 0, -1},
      {"body beyond", header(204800, 300000, 2, 600), 900000, K::Fetch, ZKNChunkBody, 204800, 300032 - 204800, -1},
      {"O + 32 = 204800", header(204800, 204768, 2, 600), 900000, K::Fetch, ZKNChunkChapter, 204800, 52, -1},
      {"chapters in, pages beyond", header(204800, 204000, 2, 2000), 900000, K::Fetch, ZKNChunkChapter, 204032, 52,
       204032},
      {"tag not zkn", header(204800, 1000, 2, 600, "raw"), 900000, K::WholeFile, 0, 0, 0, -1},
      {"tag upper case", header(204800, 1000, 2, 600, "ZKN"), 900000, K::Complete, 0, 0, 0, -1},
      {"hostile O", header(204800, 0xFFFFFFF0, 2, 600), 900000, K::WholeFile, 0, 0, 0, -1},
      {"O past a short book", header(5000, 6000, 2, 600), 5000, K::WholeFile, 0, 0, 0, -1},
      {"body past the entity", header(204800, 300000, 2, 600), 250000, K::WholeFile, 0, 0, 0, -1},
      {"body past the header cap", header(204800, 0x7FFFFFFF, 2, 600), -1, K::WholeFile, 0, 0, 0, -1},
      {"N of 256", header(204800, 1000, 256, 600), 900000, K::WholeFile, 0, 0, 0, -1},
      {"P below 32", header(204800, 1000, 2, 31), 900000, K::WholeFile, 0, 0, 0, -1},
      {"P over 2 MiB", header(204800, 1000, 2, (2 << 20) + 1), 900000, K::WholeFile, 0, 0, 0, -1},
      {"header past the entity", header(204800, 1000, 2, 600), 1500, K::WholeFile, 0, 0, 0, -1},
      {"too short for O", QByteArray(90, '\0'), 90, K::WholeFile, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    const ZKNZknxHeaderStep step = ZKNZknxNextHeaderStep(ZKNChunkBase, c.bytes, c.entity);
    EXPECT_EQ(step.kind, c.kind) << c.name;
    // The other fields have a meaning for a fetch alone.
    if (c.kind != K::Fetch) continue;
    EXPECT_EQ(step.chunk, c.chunk) << c.name;
    EXPECT_EQ(step.location, c.location) << c.name;
    EXPECT_EQ(step.length, c.length) << c.name;
    EXPECT_EQ(step.cutTo, c.cutTo) << c.name;
  }
}

TEST(ZknxHeaderPlan, LaterParts) {
  using K = ZKNZknxHeaderStep::Kind;
  // After the body part the header file is O + 32 long.
  QByteArray body = header(300032, 300000, 3, 700);
  body.truncate(300032);
  // N, at 300018, is now known, but P, at 300000 + 48 + 48 = 300096, is not, so the chapters come
  // next.
  ZKNZknxHeaderStep step = ZKNZknxNextHeaderStep(ZKNChunkBody, body, 900000);
  EXPECT_EQ(step.kind, K::Fetch);
  EXPECT_EQ(step.chunk, ZKNChunkChapter);
  EXPECT_EQ(step.location, 300032);
  EXPECT_EQ(step.length, 16 * 3 + 20);
  // A body part of the wrong length.
  EXPECT_EQ(ZKNZknxNextHeaderStep(ZKNChunkBody, body.left(300000), 900000).kind, K::WholeFile);

  // The 68 bytes of the chapter part end at 300100, and P is their last four bytes.
  QByteArray chapters = header(300032 + 68, 300000, 3, 700);
  step = ZKNZknxNextHeaderStep(ZKNChunkChapter, chapters, 900000);
  EXPECT_EQ(step.kind, K::Fetch);
  EXPECT_EQ(step.chunk, ZKNChunkPage);
  EXPECT_EQ(step.location, 300100);
  EXPECT_EQ(step.length, 700);
  // The pages would end at 300100 + 700 = 300800, past an entity of 300500.
  EXPECT_EQ(ZKNZknxNextHeaderStep(ZKNChunkChapter, chapters, 300500).kind, K::WholeFile);

  QByteArray pages = header(300100 + 700, 300000, 3, 700);
  EXPECT_EQ(ZKNZknxNextHeaderStep(ZKNChunkPage, pages, 900000).kind, K::Complete);
  EXPECT_EQ(ZKNZknxHeaderEnd(pages), 300800);
  // One byte short of the end is not taken as complete.
  EXPECT_EQ(ZKNZknxNextHeaderStep(ZKNChunkPage, pages.left(300799), 900000).kind, K::WholeFile);
}

// Spans must ascend without overlap between the header end, 1000, and the entity end, 2000.
// Touching is allowed: 1000 + 10 = 1010 may start the next span. In the wrapping case, start plus
// length comes to 984 in 64 bits, which a plain comparison with 2000 would let through.
TEST(ZknxHeaderPlan, PageRanges) {
  using S = std::vector<ZKNZknxPageSpan>;
  struct Case {
    const char* name;
    S spans;
    bool sound;
  } cases[] = {
      {"ascending", {{1000, 10}, {1010, 20}, {1100, 5}}, true},
      {"overlapping", {{1000, 10}, {1005, 20}}, false},
      {"descending", {{1100, 10}, {1000, 20}}, false},
      {"inside the header", {{999, 10}}, false},
      {"past the entity", {{1000, 10}, {1995, 10}}, false},
      {"ends at the entity", {{1000, 10}, {1990, 10}}, true},
      {"empty page", {{1000, 0}}, false},
      {"wrapping", {{1000, 0xFFFFFFFFFFFFFFF0ull}}, false},
      {"no pages", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZKNZknxPageRangesAreSound(c.spans, 1000, 2000), c.sound) << c.name;
  EXPECT_FALSE(ZKNZknxPageRangesAreSound(S(size_t(ZKNZknxMaxPages) + 1, {0, 0}), 1000, -1));
}

}  // namespace
