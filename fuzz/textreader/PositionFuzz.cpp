// Reads arbitrary text as a stored position and as a marker's page index,
// both as UTF-8 and as UTF-16, and checks that what is written back reads
// back as the same place.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "textreader/ZKLiteralPageIndex.h"
#include "textreader/ZKNLiteralPagePosition.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void position(const QString& text) {
  const auto p = ZKNLiteralPagePosition::pagePostionWithString(text);
  if (!p) return;
  const QString written = p->stringValue();
  check(!written.isNull());
  const auto again = ZKNLiteralPagePosition::pagePostionWithString(written);
  check(again && again->chapter() == p->chapter() && again->chapterIndex() == p->chapterIndex());
  // Offsets are read signed: only those below 2^63 survive unchanged.
  if (p->offset() <= uint64_t(std::numeric_limits<int64_t>::max())) check(again->offset() == p->offset());
  check(again->isEqualToPagePosition(again.get()));
}

void pageIndex(const QString& text) {
  const auto i = ZKLiteralPageIndex::pageIndexWithString(text);
  if (!i) return;
  check(i->chapterIndex() >= -1);
  const auto again = ZKLiteralPageIndex::pageIndexWithString(i->stringValue());
  check(again && again->chapter() == i->chapter() && again->characterIndex() == i->characterIndex() &&
        again->chapterIndex() == i->chapterIndex());
  // What a page index writes, a position reads.
  check(ZKNLiteralPagePosition::pagePostionWithString(i->stringValue()) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString utf16(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
  for (const QString& text : {utf8, utf16}) {
    position(text);
    pageIndex(text);
  }
  return 0;
}
