#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "textreader/ZKLiteralPageChapter.h"

// A place in a text book: a page kind with its number, or a body place
// given by a reading percentage or a text offset. Its text form ("SBDY:123",
// "ADDENDUM:2") is what the reading state keeps.
class ZKNLiteralPagePosition {
 public:
  static constexpr uint64_t kNoOffset = ~uint64_t(0);

  ZKNLiteralPagePosition() = default;
  static std::shared_ptr<ZKNLiteralPagePosition> initWithChapter(uint64_t chapter, int32_t chapterIndex);
  static std::shared_ptr<ZKNLiteralPagePosition> initWithBodyPercent(int32_t percent);
  static std::shared_ptr<ZKNLiteralPagePosition> initWithBodyOffset(uint64_t offset);
  // Null for a text that names no known kind (selector spelled so).
  static std::shared_ptr<ZKNLiteralPagePosition> pagePostionWithString(const QString& text);

  // The receiver decides: a body position with a valid percent compares
  // percents, otherwise offsets.
  bool isEqualToPagePosition(const ZKNLiteralPagePosition* other) const;
  bool isPercentValid() const { return percent_ >= 0 && percent_ <= 100; }
  bool isOffsetValid() const { return offset_ != kNoOffset; }
  // Null for kind 0 or an unknown kind.
  QString stringValue() const;

  uint64_t chapter() const { return chapter_; }
  void setChapter(uint64_t v) { chapter_ = v; }
  int32_t chapterIndex() const { return chapterIndex_; }
  void setChapterIndex(int32_t v) { chapterIndex_ = v; }
  int32_t percent() const { return percent_; }
  void setPercent(int32_t v) { percent_ = v; }
  uint64_t offset() const { return offset_; }
  void setOffset(uint64_t v) { offset_ = v; }

 private:
  uint64_t chapter_ = ZKLiteralPageChapterNone;
  int32_t chapterIndex_ = 0;
  int32_t percent_ = -1;
  uint64_t offset_ = kNoOffset;
};

// The text form of a place: the kind word, ":" and the value (the body's
// number as given, an addendum's index, "1" for the other kinds); null for
// kind 0 or an unknown kind.
QString ZKLiteralPositionString(uint64_t chapter, const QString& bodyValue, int32_t chapterIndex);
// The text split at its first colons: the kind word and the value; false
// with fewer than two parts.
bool ZKLiteralSplitPositionText(const QString& text, QString* word, QString* value);
