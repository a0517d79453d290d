#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "library/neighbours/ZKNTrunkBookRecord.h"

// One book of the trunk room's listings, parsed from one tab-separated
// record line. Lines whose book ID or non-empty file name the library would
// refuse give no record.
class ZKNTrunkBookImpl : public ZKNTrunkBookRecord {
 public:
  // Paging line (16 fields or more), photo-book line (13) and list line (11).
  static std::shared_ptr<ZKNTrunkBookImpl> fromPagingString(const QString& line);
  static std::shared_ptr<ZKNTrunkBookImpl> fromPublishPagingString(const QString& line);
  static std::shared_ptr<ZKNTrunkBookImpl> fromListString(const QString& line);

  // A private book of the customer ("JPN-PHB...").
  bool isPrivate() const { return ZKNBookIDIsPHB(bookID_); }

  // Trunk stacks have no purchase time of their own here: a dated book sorts
  // after them in ascending and before them in descending order.
  Result buyDateTimeCompare(const ZKNShelfTile& other) const override;
  Result reverseBuyDateTimeCompare(const ZKNShelfTile& other) const override;
  // Plain comparison of the book IDs; other kinds are the same.
  Result bookIDCompare(const ZKNShelfTile& other) const;
  // Ascending title IDs of books; other kinds are the same.
  Result titleIDCompare(const ZKNShelfTile& other) const;

 private:
  static std::shared_ptr<ZKNTrunkBookImpl> fromFields(const QStringList& fields);
  static bool acceptable(const ZKNTrunkBookImpl& book);
  void readDatedFields(const QStringList& fields);
};
