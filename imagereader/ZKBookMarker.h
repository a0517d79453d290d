#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/graphics/Color.h"

class ZKNBook;

// The three-way order of two numbers, as the markers and their tabs sort.
template <class T>
platform::ComparisonResult ZKBookCompareValues(T a, T b) {
  if (a < b) return platform::ComparisonResult::Ascending;
  if (b < a) return platform::ComparisonResult::Descending;
  return platform::ComparisonResult::Same;
}

// A coloured tab on one page of a book, with an optional memo. Shared by the
// image and the text reader; the reading state keeps one record per marker.
class ZKBookMarker {
 public:
  ZKBookMarker(quint64 index, quint64 colorIndex) : index_(index), colorIndex_(colorIndex) {}

  static std::shared_ptr<ZKBookMarker> markerWithIndex(quint64 index, quint64 colorIndex) {
    return std::make_shared<ZKBookMarker>(index, colorIndex);
  }
  // Needs "index" and "color"; takes "comment" and "date" when present.
  static std::shared_ptr<ZKBookMarker> markerWithRepresentation(const QVariantMap& representation);
  static std::shared_ptr<ZKBookMarker> initWithRepresentation(const QVariantMap& representation) {
    return markerWithRepresentation(representation);
  }
  // "index" and "color", plus "comment" and "date" when they are set.
  QVariantMap representation() const;

  // By `index` only.
  platform::ComparisonResult indexCompare(const ZKBookMarker& other) const;

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  quint64 colorIndex() const { return colorIndex_; }
  void setColorIndex(quint64 colorIndex) { colorIndex_ = colorIndex; }
  const QString& comment() const { return comment_; }
  void setComment(const QString& comment) { comment_ = comment; }
  const QString& date() const { return date_; }
  void setDate(const QString& date) { date_ = date; }
  qint64 fontSize() const { return fontSize_; }
  void setFontSize(qint64 fontSize) { fontSize_ = fontSize; }
  quint64 originalIndex() const { return originalIndex_; }
  void setOriginalIndex(quint64 originalIndex) { originalIndex_ = originalIndex; }
  const QString& pageIndex() const { return pageIndex_; }
  void setPageIndex(const QString& pageIndex) { pageIndex_ = pageIndex; }
  // The fill colour of `colorIndex`.
  platform::Color color() const;

  // The seven-field record of the reading state.
  QVariantMap record() const;
  // A marker of a record; none without "index" or "color" text.
  static std::shared_ptr<ZKBookMarker> markerWithRecord(const QVariantMap& record);

 private:
  quint64 index_ = 0;
  quint64 colorIndex_ = 0;
  QString comment_;
  QString date_;
  qint64 fontSize_ = 0;
  quint64 originalIndex_ = 0;
  QString pageIndex_;
};

using ZKBookMarkerList = std::vector<std::shared_ptr<ZKBookMarker>>;

// Sorts by index; markers of one page keep their order.
void ZKBookMarkerSort(ZKBookMarkerList& markers);

// Records and markers convert in list order, so a position names the same
// marker in both. Records without index or colour are skipped.
ZKBookMarkerList ZKBookMarkersFromRecords(const QVariantList& records);
QVariantList ZKBookMarkerRecords(const ZKBookMarkerList& markers);

// The book's markers in page order. When the stored records were in another
// order (or held records without index or colour), they are written back in
// the list's order, so that positions in the list address the records.
ZKBookMarkerList ZKBookMarkersLoad(ZKNBook& book);
// Replaces the book's marker records by the list's, in list order.
void ZKBookMarkersStore(ZKNBook& book, const ZKBookMarkerList& markers);
