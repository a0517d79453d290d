/*
 * Turns the stored text of a marker's page into an index object and back, sharing the split and
 * join helpers with the page position class.
 */
#include "textreader/ZKLiteralPageIndex.h"

#include <algorithm>

#include "platform/core/Strings.h"
#include "textreader/ZKNLiteralPagePosition.h"

std::shared_ptr<ZKLiteralPageIndex> ZKLiteralPageIndex::pageIndexWithString(const QString& text) {
  QString word, value;
  if (!ZKLiteralSplitPositionText(text, &word, &value)) return nullptr;
  if (word == u"SBDY") return pageIndexWithCharacterIndex(platform::longLongValue(value));
  if (word == u"COVER") return pageIndexWithChapter(ZKLiteralPageChapterCover, 0);
  // A negative number becomes 0, so "ADDENDUM:-3" gives chapter index 0, while the character index
  // stays -1.
  if (word == u"ADDENDUM")
    return pageIndexWithChapter(ZKLiteralPageChapterAddendum, std::max(0, platform::intValue(value)));
  if (word == u"LINKJUMP") return pageIndexWithChapter(ZKLiteralPageChapterLinkJump, 0);
  if (word == u"COPYRIGHT") return pageIndexWithChapter(ZKLiteralPageChapterCopyright, 0);
  return nullptr;
}

QString ZKLiteralPageIndex::stringValue() const {
  return ZKLiteralPositionString(chapter_, QString::number(characterIndex_), chapterIndex_);
}
