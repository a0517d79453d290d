#pragma once

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <memory>

#include "platform/core/Date.h"

// The section a book belongs to: its header, its short index title and its
// rank among the folder's sections.
class ZKNSectionInfo {
public:
  ZKNSectionInfo(QString title, QString indexTitle, qint64 order)
      : title_(std::move(title)), indexTitle_(std::move(indexTitle)), order_(order) {}

  const QString& title() const { return title_; }
  const QString& indexTitle() const { return indexTitle_; }
  qint64 order() const { return order_; }

private:
  QString title_;
  QString indexTitle_;
  qint64 order_;
};

// Turns one book's sort value into its section. The base class places
// nothing; a folder whose filter answers nothing leaves its books out.
class ZKNSectionFilter {
public:
  virtual ~ZKNSectionFilter() = default;
  virtual std::shared_ptr<ZKNSectionInfo> sectionInfoForValue(const QVariant& value) const;
};

// Sections by the kana row of a reading's first katakana; everything else
// goes to the other section, order 11.
class ZKNKanaSectionFilter : public ZKNSectionFilter {
public:
  ZKNKanaSectionFilter();
  std::shared_ptr<ZKNSectionInfo> sectionInfoForValue(const QVariant& value) const override;

  const QStringList& sectionTitles() const { return sectionTitles_; }
  void setSectionTitles(const QStringList& v) { sectionTitles_ = v; }
  const QStringList& sectionIndexTitles() const { return sectionIndexTitles_; }
  void setSectionIndexTitles(const QStringList& v) { sectionIndexTitles_ = v; }

  // Row 0..9 of the first code unit, -1 outside the table.
  static int rowOfCharacter(char16_t c);

private:
  QStringList sectionTitles_;
  QStringList sectionIndexTitles_;
};

// Sections by the first Latin letter, case folded; anything else goes to the
// other section, order 27.
class ZKNAlphabetSectionFilter : public ZKNSectionFilter {
public:
  ZKNAlphabetSectionFilter();
  std::shared_ptr<ZKNSectionInfo> sectionInfoForValue(const QVariant& value) const override;

  const QStringList& sectionTitles() const { return sectionTitles_; }
  void setSectionTitles(const QStringList& v) { sectionTitles_ = v; }
  const QStringList& sectionIndexTitles() const { return sectionIndexTitles_; }
  void setSectionIndexTitles(const QStringList& v) { sectionIndexTitles_ = v; }

private:
  QStringList sectionTitles_;
  QStringList sectionIndexTitles_;
};

// Sections by how long before the start of today a time lies: today (4),
// one week (3), one month (2), three months (1), other (0). `today` is fixed
// when the filter is made, so the ranges do not move at midnight.
class ZKNDateSectionFilter : public ZKNSectionFilter {
public:
  ZKNDateSectionFilter();
  std::shared_ptr<ZKNSectionInfo> sectionInfoForValue(const QVariant& value) const override;

  platform::TimeInterval today() const { return today_; }
  void setToday(platform::TimeInterval v) { today_ = v; }

private:
  platform::TimeInterval today_ = 0;
  // Fixed with today: the zone and the five sections (other, three months,
  // one month, one week, today), looked up once rather than per book.
  QTimeZone zone_;
  std::shared_ptr<ZKNSectionInfo> ranges_[5];
};
