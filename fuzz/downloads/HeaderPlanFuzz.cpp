// Drives the header-part planner with arbitrary first parts and later parts:
// every planned range must lie inside the entity and the header cap, and the
// page-range check must only pass spans inside the entity.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "downloads/ZKNZknxHeaderPlan.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

uint64_t take(const uint8_t*& data, size_t& size, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes && size; ++i, ++data, --size) v |= uint64_t(*data) << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qint64 entity = qint64(take(data, size, 4)) - 1;  // -1: unknown
  const size_t firstLength = size_t(take(data, size, 3)) % (ZKNZknxFirstPartLength + 1);
  // The first part: the input, then zeros, cut to what the "server" sent.
  QByteArray header(qsizetype(firstLength), '\0');
  std::memcpy(header.data(), data, std::min(size, firstLength));
  quint32 done = ZKNChunkBase;
  for (int round = 0; round < 4; ++round) {
    const ZKNZknxHeaderStep step = ZKNZknxNextHeaderStep(done, header, entity);
    if (step.kind == ZKNZknxHeaderStep::Complete) {
      const qint64 end = ZKNZknxHeaderEnd(header);
      require(end > 0 && end <= header.size());
      require(entity <= 0 || end <= entity);
      break;
    }
    if (step.kind != ZKNZknxHeaderStep::Fetch) break;
    require(step.location >= 0 && step.length > 0);
    require(step.location + step.length <= ZKNZknxMaxHeaderLength);
    require(entity <= 0 || step.location + step.length <= entity);
    if (step.cutTo >= 0) {
      require(step.cutTo <= header.size());
      header.truncate(qsizetype(step.cutTo));
    }
    // The part joins the header where it was asked: right after it.
    require(step.location == header.size());
    header.append(QByteArray(qsizetype(std::min<qint64>(step.length, 1 << 20)), '\x01'));
    if (step.length > (1 << 20)) break;
    done = step.chunk;
  }

  // Spans from the rest of the input.
  std::vector<ZKNZknxPageSpan> spans;
  const qint64 headerEnd = qint64(take(data, size, 3));
  while (size >= 8 && spans.size() < 64) spans.push_back({take(data, size, 4), take(data, size, 4)});
  if (ZKNZknxPageRangesAreSound(spans, headerEnd, entity)) {
    uint64_t next = uint64_t(headerEnd);
    for (const auto& s : spans) {
      require(s.length > 0 && s.location >= next);
      next = s.location + s.length;
      require(entity <= 0 || next <= uint64_t(entity));
    }
  }
  return 0;
}
