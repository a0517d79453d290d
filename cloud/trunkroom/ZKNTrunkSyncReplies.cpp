/*
 * Turns the value lines of received replies into counts, string lists and small structs, and
 * normalises two inputs of book information. The readers check the number of lines before each
 * access, so a short or empty reply gives empty results. ZKNTrunkCountField supplies the count
 * that bounds the condition lines. The functions share no state and can be called in any order.
 */
#include "cloud/trunkroom/ZKNTrunkSyncReplies.h"

#include <QVariantMap>

#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"

bool ZKNBookIDIsValid(const QString& bookID);

namespace {
// Folds empty into null, so that callers need one test, isNull(), for a missing line and a blank
// one.
QString nullWhenEmpty(const QString& s) { return s.isEmpty() ? QString() : s; }
}  // namespace

qint64 ZKNTrunkCountField(const QStringList& values) {
  if (values.isEmpty()) return 0;
  qint64 n = 0;
  if (!ZKNTrunkParseStatus(values.first(), &n)) return 0;
  return n < 0 ? 0 : n;
}

QStringList ZKNTrunkFirstFields(const QStringList& values, qint64 n) {
  QStringList out;
  for (qint64 i = 1; i <= n && i < values.size(); ++i) out.append(values.at(i).section(u'\t', 0, 0));
  return out;
}

ZKNTrunkConditionValues ZKNTrunkConditionValues::parse(const QStringList& values) {
  ZKNTrunkConditionValues out;
  if (values.size() > 1) out.date = values.at(1);
  const qint64 n = ZKNTrunkCountField(values);
  // 64-bit bound: a huge count stops at the lines the reply holds.
  for (qint64 i = 2; i - 2 < n && i < values.size(); ++i) {
    const QStringList fields = values.at(i).split(u'\t');
    if (fields.size() < 2) continue;
    qint64 number = 0;
    if (!ZKNTrunkParseStatus(fields.at(0), &number) || number < 0) continue;
    // Applied empty, an undecipherable node would wipe that part of the reading state.
    const QString text = ZKNBookDataDecryptString(fields.at(1));
    if (text.isNull()) continue;
    out.nodes.emplace_back(quint64(number), text);
  }
  return out;
}

ZKNTrunkCurrentBookValues ZKNTrunkCurrentBookValues::parse(const QStringList& values) {
  ZKNTrunkCurrentBookValues out;
  if (values.size() > 0) out.bookID = nullWhenEmpty(values.at(0));
  if (values.size() > 1) out.bookName = nullWhenEmpty(values.at(1));
  if (values.size() > 2) out.moddate = nullWhenEmpty(values.at(2));
  // The ID names directories later on.
  if (!out.bookID.isNull() && !ZKNBookIDIsValid(out.bookID)) out.bookID = QString();
  return out;
}

// Empty fields are kept: "a<TAB><TAB>b" gives three entries, the middle one empty.
QStringList ZKNTrunkStorageFolders(const QStringList& values) {
  return values.isEmpty() ? QStringList() : values.first().split(u'\t');
}

bool ZKNTrunkStringBoolValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
  while (i < text.size() && text.at(i) == u'0') ++i;
  // Nothing left after the zeros means false, so "0", "-00" and blanks are false, while "-012"
  // stops at '1' and is true.
  if (i >= text.size()) return false;
  const QChar c = text.at(i);
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

QVariantList ZKNTrunkTitleBookList(const QVariant& titleBook) {
  if (titleBook.typeId() == QMetaType::QVariantList) return titleBook.toList();
  if (titleBook.typeId() == QMetaType::QVariantMap) return {titleBook};
  return {};
}

QString ZKNTrunkEcBookInfoBookID(const QString& bookID) {
  // Three characters go and three come, so the length stays 20.
  if (bookID.size() == 20 && bookID.endsWith(QLatin1String("-B"))) return bookID.left(17) + QStringLiteral("0-0");
  return bookID;
}
