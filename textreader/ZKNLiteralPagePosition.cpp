/*
 * Builds and compares reading places and converts them to and from their "WORD:value" text. The
 * body factories start from initWithChapter and then set a percent or an offset, leaving the other
 * at its invalid default. Writing and splitting the text are free functions that the marker page
 * index uses too, so a change to the kind words must be made in both classes' readers.
 */
#include "textreader/ZKNLiteralPagePosition.h"

#include <QStringList>

#include "platform/core/Strings.h"

QString ZKLiteralPositionString(uint64_t chapter, const QString& bodyValue, int32_t chapterIndex) {
  QString word, value = QStringLiteral("1");
  switch (chapter) {
    case ZKLiteralPageChapterCover: word = QStringLiteral("COVER"); break;
    case ZKLiteralPageChapterBody: word = QStringLiteral("SBDY"), value = bodyValue; break;
    case ZKLiteralPageChapterAddendum: word = QStringLiteral("ADDENDUM"), value = QString::number(chapterIndex); break;
    case ZKLiteralPageChapterLinkJump: word = QStringLiteral("LINKJUMP"); break;
    case ZKLiteralPageChapterCopyright: word = QStringLiteral("COPYRIGHT"); break;
    default: return {};
  }
  return QStringLiteral("%1:%2").arg(word, value);
}

bool ZKLiteralSplitPositionText(const QString& text, QString* word, QString* value) {
  // Parts after the second are ignored: "SBDY:12:5" gives "SBDY" and "12". Without a colon the
  // outputs stay untouched.
  const QStringList parts = text.split(u':');
  if (parts.size() < 2) return false;
  *word = parts.at(0);
  *value = parts.at(1);
  return true;
}

std::shared_ptr<ZKNLiteralPagePosition> ZKNLiteralPagePosition::initWithChapter(uint64_t chapter,
                                                                              int32_t chapterIndex) {
  auto p = std::make_shared<ZKNLiteralPagePosition>();
  p->chapter_ = chapter;
  p->chapterIndex_ = chapterIndex;
  return p;
}

std::shared_ptr<ZKNLiteralPagePosition> ZKNLiteralPagePosition::initWithBodyPercent(int32_t percent) {
  auto p = initWithChapter(ZKLiteralPageChapterBody, -1);
  p->percent_ = percent;
  return p;
}

std::shared_ptr<ZKNLiteralPagePosition> ZKNLiteralPagePosition::initWithBodyOffset(uint64_t offset) {
  auto p = initWithChapter(ZKLiteralPageChapterBody, -1);
  p->offset_ = offset;
  return p;
}

std::shared_ptr<ZKNLiteralPagePosition> ZKNLiteralPagePosition::pagePostionWithString(const QString& text) {
  QString word, value;
  if (!ZKLiteralSplitPositionText(text, &word, &value)) return nullptr;
  // Both body words are read, but stringValue writes only "SBDY", so "BODY:40" comes back as
  // "SBDY:40".
  if (word == u"BODY" || word == u"SBDY") return initWithBodyOffset(uint64_t(platform::longLongValue(value)));
  if (word == u"COVER") return initWithChapter(ZKLiteralPageChapterCover, 0);
  if (word == u"ADDENDUM") return initWithChapter(ZKLiteralPageChapterAddendum, platform::intValue(value));
  if (word == u"LINKJUMP") return initWithChapter(ZKLiteralPageChapterLinkJump, 0);
  if (word == u"COPYRIGHT") return initWithChapter(ZKLiteralPageChapterCopyright, 0);
  return nullptr;
}

// With the receiver at 40 percent and the other made from an offset, 40 meets the default -1 and
// the result is false. The chapter index counts only outside the body.
bool ZKNLiteralPagePosition::isEqualToPagePosition(const ZKNLiteralPagePosition* other) const {
  if (!other || chapter_ != other->chapter_) return false;
  if (chapter_ == ZKLiteralPageChapterBody)
    return isPercentValid() ? percent_ == other->percent_ : offset_ == other->offset_;
  return chapterIndex_ == other->chapterIndex_;
}

QString ZKNLiteralPagePosition::stringValue() const {
  // Only the offset goes into a body's text; the percent is not written.
  return ZKLiteralPositionString(chapter_, QString::number(offset_), chapterIndex_);
}
