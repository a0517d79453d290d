#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/core/Strings.h"

// What a shelf tile is: a local book, a trunk-room book or a stack.
enum class ZKNShelfTileKind { Book, TrunkBook, Stack, Other };

// The common face of everything a shelf section holds, so that one section
// holds and sorts books, trunk-room books and stacks alike.
class ZKNShelfTile {
public:
  using Result = platform::ComparisonResult;

  virtual ~ZKNShelfTile() = default;

  virtual ZKNShelfTileKind tileKind() const = 0;
  bool isBookItem() const { return tileKind() == ZKNShelfTileKind::Book || tileKind() == ZKNShelfTileKind::TrunkBook; }
  bool isComparableTile() const { return tileKind() != ZKNShelfTileKind::Other; }

  virtual bool isSelected() const = 0;
  virtual void setSelected(bool selected) = 0;

  // The values the shelf sorts and labels by.
  virtual QString bookID() const = 0;
  virtual QString bookName() const = 0;
  virtual QString bookNameKana() const = 0;
  virtual QString writerNameKana() const = 0;
  // The purchase time; 0 when none is known.
  virtual double buyDateTimeValue() const = 0;
  // A value by its key name; null when the tile has no such value.
  virtual QVariant tileValueForKey(const QString& key) const = 0;

  // Three-way comparisons with another tile, as the shelf defines them. Some
  // (the purchase-time ones) are not consistent orders: sorting goes through
  // ZKNSortTiles, never through these.
  virtual Result bookNameCompare(const ZKNShelfTile& other) const;
  virtual Result reverseBookNameCompare(const ZKNShelfTile& other) const;
  virtual Result bookNameKanaCompare(const ZKNShelfTile& other) const;
  virtual Result reverseBookNameKanaCompare(const ZKNShelfTile& other) const;
  virtual Result writerNameKanaCompare(const ZKNShelfTile& other) const;
  virtual Result reverseWriterNameKanaCompare(const ZKNShelfTile& other) const;
  virtual Result buyDateTimeCompare(const ZKNShelfTile& other) const;
  virtual Result reverseBuyDateTimeCompare(const ZKNShelfTile& other) const;
};

using ZKNShelfTilePtr = std::shared_ptr<ZKNShelfTile>;

bool ZKNBookIDIsTrial(const QString& bookID);
bool ZKNBookIDIsPHB(const QString& bookID);

// Sorts tiles stably by the shelf sort order (0..5) in a consistent total
// order: the key of the order, then the book ID. Other orders leave the list
// as it is. With `trialLast` trial copies move behind the others first. The
// first `sortedPrefix` tiles, when given, are known to be in order already.
void ZKNSortTiles(std::vector<ZKNShelfTilePtr>& tiles, qint64 sortOrder, bool trialLast = false,
                  size_t sortedPrefix = 0);
// Puts tiles in plain book-ID order (ties keep their order): the order in
// which books that come "unsorted" from an unordered relationship are added,
// so that arrival-ordered sections do not depend on the store.
void ZKNSortTilesByBookID(std::vector<ZKNShelfTilePtr>& tiles);
