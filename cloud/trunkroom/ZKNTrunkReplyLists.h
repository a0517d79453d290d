#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Readers of reply value lines that need no session. Lengths and counts
// come from the server and are checked against the lines actually there.

// The records of a count list (line 0 the count n, lines 1 to n) and of a
// paging list (line 2 the count n, lines 3 to n + 2); empty when short.
QStringList ZKNTrunkCountListRecords(const QStringList& values);
QStringList ZKNTrunkPagingListRecords(const QStringList& values);

// The dealers of a shop-list reply: lines 1 to n that are there, each of
// exactly two fields, as {"dealerID": number, "name": text}.
QVariantList ZKNTrunkDealers(const QStringList& values);

// What a login reply gives: the session ID (line 0), the user ID (line 1)
// and, on the outside-ID leg, the nickname (line 2) and the account (line 3).
// None without a line 0.
struct ZKNTrunkLoginValues {
  QString sessionID, userId, nickname, account;
  static std::optional<ZKNTrunkLoginValues> parse(const QStringList& values, bool portal);
};
