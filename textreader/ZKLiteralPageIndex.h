/*
 * Holds a page as a kind plus one of two numbers: a character index for the body, a chapter index
 * for the other kinds. The two factories for these cases go through initWithChapter and put -1 in
 * the number that does not apply. There are no setters, so a shared pointer can be handed around
 * without the page changing under a holder.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "textreader/ZKLiteralPageChapter.h"

// The page of a stored text marker; never changes once made.
class ZKLiteralPageIndex {
 public:
  ZKLiteralPageIndex(uint64_t chapter, int64_t characterIndex, int32_t chapterIndex)
      : chapter_(chapter), characterIndex_(characterIndex), chapterIndex_(chapterIndex) {}
  static std::shared_ptr<ZKLiteralPageIndex> initWithChapter(uint64_t chapter, int64_t characterIndex,
                                                             int32_t chapterIndex) {
    return std::make_shared<ZKLiteralPageIndex>(chapter, characterIndex, chapterIndex);
  }
  // Character index 500 gives Body, 500 and -1, where addendum 2 from pageIndexWithChapter gives
  // Addendum, -1 and 2.
  static std::shared_ptr<ZKLiteralPageIndex> pageIndexWithCharacterIndex(int64_t characterIndex) {
    return initWithChapter(ZKLiteralPageChapterBody, characterIndex, -1);
  }
  static std::shared_ptr<ZKLiteralPageIndex> pageIndexWithChapter(uint64_t chapter, int32_t chapterIndex) {
    return initWithChapter(chapter, -1, chapterIndex);
  }
  // Null for a text that names no known kind; "BODY" is not read here.
  static std::shared_ptr<ZKLiteralPageIndex> pageIndexWithString(const QString& text);

  QString stringValue() const;
  uint64_t chapter() const { return chapter_; }
  int64_t characterIndex() const { return characterIndex_; }
  int32_t chapterIndex() const { return chapterIndex_; }

 private:
  uint64_t chapter_;
  int64_t characterIndex_;
  int32_t chapterIndex_;
};
