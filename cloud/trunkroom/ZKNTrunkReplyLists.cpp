/*
 * Picks records, dealers and login values out of reply lines by their position. The two record
 * readers share one strict helper that gives all n records or none, while the dealer reader takes
 * the lines that are there and skips those of another shape.
 */
#include "cloud/trunkroom/ZKNTrunkReplyLists.h"

#include <QVariantMap>

namespace {

// n from line `countLine`, the records after it; empty unless all n are there.
QStringList listRecords(const QStringList& values, qsizetype countLine) {
  if (values.size() <= countLine) return {};
  bool ok = false;
  const qint64 n = values.at(countLine).trimmed().toLongLong(&ok);
  // With countLine 2 and 6 values, n may be at most 6 - 2 - 1 = 3, and mid(3, 3) then ends on the
  // last line.
  if (!ok || n <= 0 || n > static_cast<qint64>(values.size()) - countLine - 1) return {};
  return values.mid(countLine + 1, n);
}

}  // namespace

QStringList ZKNTrunkCountListRecords(const QStringList& values) { return listRecords(values, 0); }
QStringList ZKNTrunkPagingListRecords(const QStringList& values) { return listRecords(values, 2); }

QVariantList ZKNTrunkDealers(const QStringList& values) {
  QVariantList dealers;
  bool ok = false;
  const qint64 n = values.isEmpty() ? 0 : values.first().trimmed().toLongLong(&ok);
  // A count of 5 with 3 lines after it reads those 3. An empty reply or an unreadable count leaves
  // ok false and reads none.
  for (qint64 i = 1; ok && i <= n && i < static_cast<qint64>(values.size()); ++i) {
    const QStringList fields = values.at(static_cast<qsizetype>(i)).split(u'\t');
    if (fields.size() != 2) continue;
    dealers << QVariantMap{{QStringLiteral("dealerID"), fields.at(0).toLongLong()},
                           {QStringLiteral("name"), fields.at(1)}};
  }
  return dealers;
}

std::optional<ZKNTrunkLoginValues> ZKNTrunkLoginValues::parse(const QStringList& values, bool portal) {
  if (values.isEmpty()) return std::nullopt;
  ZKNTrunkLoginValues v;
  v.sessionID = values.at(0);
  if (values.size() > 1) v.userId = values.at(1);
  if (portal && values.size() > 2) v.nickname = values.at(2);
  if (portal && values.size() > 3) v.account = values.at(3);
  return v;
}
