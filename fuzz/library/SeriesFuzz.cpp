// Arbitrary bytes as a line of the series store and as the store's JSON
// book dictionaries. Whatever becomes a volume has a valid (or, for a
// stored line, empty) book ID and writes one line of eleven fields that
// reads back to the same line.
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QVariantList>
#include <cstddef>
#include <cstdint>

#include "library/ZKNBook.h"
#include "library/ZKNSeriesBook.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkLine(const ZKNSeriesBook& book) {
  const QString line = book.stringRepresentation();
  check(!line.contains(u'\n') && !line.contains(u'\r'));
  check(line.count(u'\t') == 10);
  const auto again = ZKNSeriesBook::initWithString(line, nullptr);
  check(again != nullptr);
  check(again->stringRepresentation() == line);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = QString::fromUtf8(bytes);
  for (const QString& line : text.split(u'\n')) {
    if (const auto book = ZKNSeriesBook::initWithString(line, nullptr)) {
      check(book->bookID().isEmpty() || ZKNBookIDIsValid(book->bookID()));
      checkLine(*book);
    }
  }
  const QVariant json = QJsonDocument::fromJson(bytes).toVariant();
  const QVariantList list = json.typeId() == QMetaType::QVariantList ? json.toList() : QVariantList{json};
  for (const QVariant& entry : list) {
    if (entry.typeId() != QMetaType::QVariantMap) continue;
    if (const auto book = ZKNSeriesBook::initWithDictionary(entry.toMap(), {})) {
      check(ZKNBookIDIsValid(book->bookID()));
      checkLine(*book);
    }
  }
  return 0;
}
