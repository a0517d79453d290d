/*
 * Plans the download of a book header step by step: from the bytes received so far it picks the
 * next range, reports the header complete, or gives up in favour of the whole file. The offset O
 * stored at byte 100 leads to the chapter count, which fixes the chapter table's size, whose last
 * four bytes give the page table's size. Nothing is kept between calls, so the caller passes in
 * the part just done and all header bytes joined in order. A separate check covers the page ranges
 * once the header is known.
 */
#include "downloads/ZKNZknxHeaderPlan.h"

namespace {

constexpr qint64 kMaxChapters = 255;
constexpr qint64 kMinPageTable = 32;
constexpr qint64 kMaxPageTable = qint64(2) << 20;

// Little-endian reads; -1 when the bytes are not there.
qint64 read16(const QByteArray& b, qint64 at) {
  if (at < 0 || at + 2 > b.size()) return -1;
  return qint64(quint8(b[at])) | qint64(quint8(b[at + 1])) << 8;
}
qint64 read32(const QByteArray& b, qint64 at) {
  if (at < 0 || at + 4 > b.size()) return -1;
  return qint64(quint8(b[at])) | qint64(quint8(b[at + 1])) << 8 | qint64(quint8(b[at + 2])) << 16 |
         qint64(quint8(b[at + 3])) << 24;
}

// The eight tag bytes end at the first NUL, if there is one, and compare without regard to case.
bool tagIsZkn(const QByteArray& b) {
  if (b.size() < 84) return false;
  QByteArray tag = b.mid(76, 8);
  const qsizetype zero = tag.indexOf('\0');
  if (zero >= 0) tag.truncate(zero);
  return tag.toLower() == "zkn";
}

ZKNZknxHeaderStep whole() { return {}; }

// Every range passes these limits; an entityLength of zero or less means unknown and skips the
// check against the file size.
ZKNZknxHeaderStep fetch(quint32 chunk, qint64 location, qint64 length, qint64 entityLength, qint64 cutTo = -1) {
  if (length <= 0 || location < 0 || location + length > ZKNZknxMaxHeaderLength) return whole();
  if (entityLength > 0 && location + length > entityLength) return whole();
  return {ZKNZknxHeaderStep::Fetch, chunk, location, length, cutTo};
}

ZKNZknxHeaderStep complete(const QByteArray& header, qint64 entityLength) {
  const qint64 end = ZKNZknxHeaderEnd(header);
  if (end < 0 || (entityLength > 0 && end > entityLength)) return whole();
  return {ZKNZknxHeaderStep::Complete, 0, 0, 0, -1};
}

// The chapter count at O + 18, with the chapter table's request after it.
ZKNZknxHeaderStep chapters(const QByteArray& header, qint64 offset, qint64 entityLength, qint64 cutTo) {
  const qint64 n = read16(header, offset + 18);
  if (n < 0 || n > kMaxChapters) return whole();
  return fetch(ZKNChunkChapter, offset + 32, 16 * n + 20, entityLength, cutTo);
}

}  // namespace

// Returns the offset just past the page table, or -1 both for bad values and for bytes still to
// come. With O = 200 and 3 chapters, a is 284, the page table size sits at 296 and the table
// starts at 300.
qint64 ZKNZknxHeaderEnd(const QByteArray& header) {
  const qint64 offset = read32(header, 100);
  if (offset < 0) return -1;
  const qint64 n = read16(header, offset + 18);
  if (n < 0 || n > kMaxChapters) return -1;
  const qint64 a = offset + 36 + 16 * n;
  const qint64 p = read32(header, a + 12);
  if (p < kMinPageTable || p > kMaxPageTable) return -1;
  const qint64 end = a + 16 + p;
  return end <= header.size() ? end : -1;
}

ZKNZknxHeaderStep ZKNZknxNextHeaderStep(quint32 done, const QByteArray& header, qint64 entityLength) {
  const qint64 length = header.size();
  switch (done) {
    case ZKNChunkBase: {
      if (!tagIsZkn(header)) return whole();
      const qint64 offset = read32(header, 100);
      if (offset < 0) return whole();
      // The whole header already at hand (a short book counts with what it has).
      if (ZKNZknxHeaderEnd(header) >= 0) return complete(header, entityLength);
      if (offset + 32 > length) {
        // Only a full first part can go on; a shorter book simply lacks the bytes.
        if (length < ZKNZknxFirstPartLength) return whole();
        return fetch(ZKNChunkBody, length, offset + 32 - length, entityLength);
      }
      // A page-table size already at hand is checked now.
      const qint64 n = read16(header, offset + 18);
      const qint64 p = n >= 0 && n <= kMaxChapters ? read32(header, offset + 48 + 16 * n) : -1;
      if (p >= 0 && (p < kMinPageTable || p > kMaxPageTable)) return whole();
      // The chapter request starts at O + 32, so bytes already held beyond that point would arrive
      // twice; cutTo marks where they begin.
      return chapters(header, offset, entityLength, offset + 32 < length ? offset + 32 : -1);
    }
    case ZKNChunkBody: {
      const qint64 offset = read32(header, 100);
      if (offset < 0 || offset + 32 != length) return whole();
      return chapters(header, offset, entityLength, -1);
    }
    case ZKNChunkChapter: {
      // The chapter request ends with the page table size, so it is the last four bytes here.
      const qint64 p = read32(header, length - 4);
      if (p < kMinPageTable || p > kMaxPageTable) return whole();
      return fetch(ZKNChunkPage, length, p, entityLength);
    }
    case ZKNChunkPage:
      return complete(header, entityLength);
    default:
      return whole();
  }
}

bool ZKNZknxPageRangesAreSound(const std::vector<ZKNZknxPageSpan>& pages, qint64 headerEnd, qint64 entityLength) {
  if (pages.empty() || qint64(pages.size()) > ZKNZknxMaxPages || headerEnd <= 0) return false;
  quint64 next = quint64(headerEnd);
  for (const ZKNZknxPageSpan& page : pages) {
    // Gaps between pages pass, overlaps and backward order do not: after a page at 1000 of length
    // 500, the next may start at 1500 but not at 1499.
    if (page.length == 0 || page.location < next) return false;
    if (page.length > quint64(INT64_MAX) - page.location) return false;
    next = page.location + page.length;
    if (entityLength > 0 && next > quint64(entityLength)) return false;
  }
  return true;
}
