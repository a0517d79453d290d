#include "library/ZKNSectionFilter.h"

#include "library/ZKNLibraryEnvironment.h"

#include <cmath>

namespace {

const QString kTable = QStringLiteral("Foundation");

QString localized(const char* key) {
  return ZKNLibraryEnvironment::current().localizedString(QString::fromLatin1(key), kTable);
}

// A string's first code unit; 0 for anything that is not a non-empty string.
char16_t firstUnit(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return 0;
  const QString s = value.toString();
  return s.isEmpty() ? 0 : s.at(0).unicode();
}

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      return !value.isNull();
    default:
      return false;
  }
}

}  // namespace

std::shared_ptr<ZKNSectionInfo> ZKNSectionFilter::sectionInfoForValue(const QVariant&) const { return nullptr; }

// ---- kana ----

ZKNKanaSectionFilter::ZKNKanaSectionFilter() {
  static const char* const rows[] = {"a", "ka", "sa", "ta", "na", "ha", "ma", "ya", "ra", "wa", "other"};
  for (const char* row : rows) {
    sectionTitles_ << localized(QByteArray("section ").append(row).constData());
    sectionIndexTitles_ << localized(QByteArray("section index ").append(row).constData());
  }
}

int ZKNKanaSectionFilter::rowOfCharacter(char16_t c) {
  if ((c >= 0x30A1 && c <= 0x30AA) || c == 0x30F4) return 0;
  if ((c >= 0x30AB && c <= 0x30B4) || c == 0x30F5 || c == 0x30F6) return 1;
  if (c >= 0x30B5 && c <= 0x30BE) return 2;
  if (c >= 0x30BF && c <= 0x30C9) return 3;
  if (c >= 0x30CA && c <= 0x30CE) return 4;
  if (c >= 0x30CF && c <= 0x30DD) return 5;
  if (c >= 0x30DE && c <= 0x30E2) return 6;
  if (c >= 0x30E3 && c <= 0x30E8) return 7;
  if (c >= 0x30E9 && c <= 0x30ED) return 8;
  if (c == 0x30EE || c == 0x30EF || c == 0x30F2 || c == 0x30F3) return 9;
  return -1;
}

std::shared_ptr<ZKNSectionInfo> ZKNKanaSectionFilter::sectionInfoForValue(const QVariant& value) const {
  const qsizetype count = sectionTitles_.size();
  if (count == 0 || sectionIndexTitles_.size() != count) return nullptr;  // only if the arrays were replaced
  const int row = rowOfCharacter(firstUnit(value));
  if (row >= 0 && row < count - 1) return std::make_shared<ZKNSectionInfo>(sectionTitles_[row], sectionIndexTitles_[row], row);
  return std::make_shared<ZKNSectionInfo>(sectionTitles_.last(), sectionIndexTitles_.last(), count);
}

// ---- alphabet ----

ZKNAlphabetSectionFilter::ZKNAlphabetSectionFilter() {
  for (char c = 'a'; c <= 'z'; ++c) sectionTitles_ << QString(QLatin1Char(c));
  sectionTitles_ << localized("section index other");
  sectionIndexTitles_ = sectionTitles_;
}

std::shared_ptr<ZKNSectionInfo> ZKNAlphabetSectionFilter::sectionInfoForValue(const QVariant& value) const {
  const qsizetype count = sectionTitles_.size();
  if (count == 0 || sectionIndexTitles_.size() != count) return nullptr;
  const char16_t c = firstUnit(value);
  int p = -1;
  if (c >= u'a' && c <= u'z') p = c - u'a';
  if (c >= u'A' && c <= u'Z') p = c - u'A';
  if (p >= 0 && p < count - 1) return std::make_shared<ZKNSectionInfo>(sectionTitles_[p], sectionIndexTitles_[p], p);
  return std::make_shared<ZKNSectionInfo>(sectionTitles_.last(), sectionIndexTitles_.last(), count);
}

// ---- date ----

ZKNDateSectionFilter::ZKNDateSectionFilter() {
  const ZKNLibraryEnvironment& env = ZKNLibraryEnvironment::current();
  zone_ = env.timeZone();
  today_ = platform::startOfDay(env.now(), zone_);
  static const char* const keys[5][2] = {{"section other", "section index other"},
                                         {"section three month", "section index three month"},
                                         {"section one month", "section index one month"},
                                         {"section one week", "section index one week"},
                                         {"section today", "section today"}};
  for (int order = 0; order < 5; ++order)
    ranges_[order] = std::make_shared<ZKNSectionInfo>(localized(keys[order][0]), localized(keys[order][1]), order);
}

std::shared_ptr<ZKNSectionInfo> ZKNDateSectionFilter::sectionInfoForValue(const QVariant& value) const {
  // The answers are immutable, so the five are shared.
  if (!isNumber(value)) return ranges_[0];
  const platform::TimeInterval date = value.toDouble();
  // Times from listings may be anything: keep the calendar arithmetic to
  // dates it can represent.
  if (!std::isfinite(date) || date < platform::DistantPast) return ranges_[0];
  if (date >= today_) return ranges_[4];
  const qint64 days = platform::daysBetween(date, today_, zone_);
  if (days <= 0) return ranges_[4];
  if (days <= 7) return ranges_[3];
  const qint64 months = platform::monthsBetween(date, today_, zone_);
  if (months <= 1) return ranges_[2];
  if (months <= 3) return ranges_[1];
  return ranges_[0];
}
