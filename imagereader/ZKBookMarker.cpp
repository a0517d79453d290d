#include "imagereader/ZKBookMarker.h"

#include <algorithm>

#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNCondition.h"

namespace {

const QString kIndex = QStringLiteral("index");
const QString kColor = QStringLiteral("color");
const QString kComment = QStringLiteral("comment");
const QString kDate = QStringLiteral("date");

// Record fields are texts; a number stands for its decimal text.
bool hasText(const QVariantMap& record, const QString& key) {
  const QVariant v = record.value(key);
  return v.isValid() && !v.toString().isEmpty();
}

quint64 unsignedOf(const QVariant& v) {
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  return ok && n > 0 ? quint64(n) : 0;
}

bool byIndex(const std::shared_ptr<ZKBookMarker>& a, const std::shared_ptr<ZKBookMarker>& b) {
  return a->indexCompare(*b) == platform::ComparisonResult::Ascending;
}

}  // namespace

std::shared_ptr<ZKBookMarker> ZKBookMarker::markerWithRepresentation(const QVariantMap& representation) {
  if (!representation.contains(kIndex) || !representation.contains(kColor)) return nullptr;
  auto m =
      markerWithIndex(representation.value(kIndex).toULongLong(), representation.value(kColor).toULongLong());
  if (representation.contains(kComment)) m->setComment(representation.value(kComment).toString());
  if (representation.contains(kDate)) m->setDate(representation.value(kDate).toString());
  return m;
}

QVariantMap ZKBookMarker::representation() const {
  QVariantMap out{{kIndex, QVariant::fromValue(index_)}, {kColor, QVariant::fromValue(colorIndex_)}};
  if (!comment_.isNull()) out.insert(kComment, comment_);
  if (!date_.isNull()) out.insert(kDate, date_);
  return out;
}

platform::ComparisonResult ZKBookMarker::indexCompare(const ZKBookMarker& other) const {
  return ZKBookCompareValues(index_, other.index_);
}

platform::Color ZKBookMarker::color() const {
  const qint64 i = colorIndex_ > 7 ? 8 : qint64(colorIndex_);
  return ZKNColorAdditions::colorWithARGB(ZKNMarkerFillColorValue(i));
}

QVariantMap ZKBookMarker::record() const {
  return ZKNConditionMarkerDictionaryMake(qint64(index_), qint64(colorIndex_), comment_, date_, fontSize_,
                                          qint64(originalIndex_), pageIndex_);
}

std::shared_ptr<ZKBookMarker> ZKBookMarker::markerWithRecord(const QVariantMap& record) {
  if (!hasText(record, kIndex) || !hasText(record, kColor)) return nullptr;
  auto m = markerWithIndex(unsignedOf(record.value(kIndex)), unsignedOf(record.value(kColor)));
  m->setComment(record.value(kComment).toString());
  m->setDate(record.value(kDate).toString());
  m->setFontSize(record.value(QStringLiteral("fontsize")).toLongLong());
  m->setOriginalIndex(unsignedOf(record.value(QStringLiteral("originalindex"))));
  m->setPageIndex(record.value(QStringLiteral("pageindex")).toString());
  return m;
}

void ZKBookMarkerSort(ZKBookMarkerList& markers) {
  std::stable_sort(markers.begin(), markers.end(), byIndex);
}

ZKBookMarkerList ZKBookMarkersFromRecords(const QVariantList& records) {
  ZKBookMarkerList out;
  for (const QVariant& r : records)
    if (auto m = ZKBookMarker::markerWithRecord(r.toMap())) out.push_back(std::move(m));
  return out;
}

QVariantList ZKBookMarkerRecords(const ZKBookMarkerList& markers) {
  QVariantList out;
  for (const auto& m : markers) out << m->record();
  return out;
}

ZKBookMarkerList ZKBookMarkersLoad(ZKNBook& book) {
  ZKBookMarkerList markers = ZKBookMarkersFromRecords(book.markers());
  const bool dropped = book.numberOfMarkers() != markers.size();
  const bool sorted = std::is_sorted(markers.begin(), markers.end(), byIndex);
  if (!sorted) ZKBookMarkerSort(markers);
  if (dropped || !sorted) ZKBookMarkersStore(book, markers);
  return markers;
}

void ZKBookMarkersStore(ZKNBook& book, const ZKBookMarkerList& markers) {
  book.setMarkers(ZKBookMarkerRecords(markers));
}
