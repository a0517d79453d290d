#include "library/ZKNShelfTile.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <optional>

using platform::ComparisonResult;

bool ZKNBookIDIsTrial(const QString& bookID) { return bookID.size() >= 18 && bookID.at(17) == u'9'; }

bool ZKNBookIDIsPHB(const QString& bookID) { return bookID.startsWith(QStringLiteral("JPN-PHB")); }

ComparisonResult ZKNShelfTile::bookNameCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return ComparisonResult::Same;
  return platform::localizedCompare(bookName(), other.bookName());
}

ComparisonResult ZKNShelfTile::reverseBookNameCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return ComparisonResult::Same;
  return platform::localizedCompare(other.bookName(), bookName());
}

ComparisonResult ZKNShelfTile::bookNameKanaCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return ComparisonResult::Same;
  return platform::localizedCompare(bookNameKana(), other.bookNameKana());
}

ComparisonResult ZKNShelfTile::reverseBookNameKanaCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return ComparisonResult::Same;
  return platform::localizedCompare(other.bookNameKana(), bookNameKana());
}

ComparisonResult ZKNShelfTile::writerNameKanaCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return bookNameKanaCompare(other);
  const ComparisonResult r = platform::localizedCompare(writerNameKana(), other.writerNameKana());
  return r == ComparisonResult::Same ? bookNameKanaCompare(other) : r;
}

ComparisonResult ZKNShelfTile::reverseWriterNameKanaCompare(const ZKNShelfTile& other) const {
  if (!other.isComparableTile()) return reverseBookNameKanaCompare(other);
  const ComparisonResult r = platform::localizedCompare(other.writerNameKana(), writerNameKana());
  return r == ComparisonResult::Same ? reverseBookNameKanaCompare(other) : r;
}

ComparisonResult ZKNShelfTile::buyDateTimeCompare(const ZKNShelfTile& other) const {
  const double a = buyDateTimeValue();
  if (a == 0) return ComparisonResult::Ascending;
  if (!other.isComparableTile()) return ComparisonResult::Descending;
  const double b = other.buyDateTimeValue();
  if (b == 0) return ComparisonResult::Descending;
  if (b > a) return ComparisonResult::Ascending;
  if (a > b) return ComparisonResult::Descending;
  return bookNameKanaCompare(other);
}

ComparisonResult ZKNShelfTile::reverseBuyDateTimeCompare(const ZKNShelfTile& other) const {
  const double a = buyDateTimeValue();
  if (a == 0) return ComparisonResult::Descending;
  if (!other.isComparableTile()) return ComparisonResult::Ascending;
  const double b = other.buyDateTimeValue();
  if (b == 0) return ComparisonResult::Ascending;
  if (b > a) return ComparisonResult::Descending;
  if (a > b) return ComparisonResult::Ascending;
  return reverseBookNameKanaCompare(other);
}

namespace {

// One tile's sort keys, computed once per sort: collation keys turn each
// comparison into a byte comparison.
struct SortEntry {
  std::optional<QCollatorSortKey> kana;
  std::optional<QCollatorSortKey> writer;
  QString bookID;
  double time = 0;
  bool trial = false;
  size_t index = 0;
};

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareKeys(const std::optional<QCollatorSortKey>& a, const std::optional<QCollatorSortKey>& b) {
  return sign(a->compare(*b));
}

}  // namespace

void ZKNSortTiles(std::vector<ZKNShelfTilePtr>& tiles, qint64 sortOrder, bool trialLast, size_t sortedPrefix) {
  const bool keyed = sortOrder >= 0 && sortOrder <= 5;
  if (tiles.size() < 2 || (!keyed && !trialLast)) return;

  // Making a collator costs more than sorting the few books of a stack, and
  // stacks sort on every addition: keep one per thread and locale.
  thread_local std::optional<QCollator> cached;
  const QLocale locale = platform::collationLocale();
  if (!cached || cached->locale() != locale) {
    cached.emplace(locale);
    cached->setCaseSensitivity(Qt::CaseSensitive);
  }
  const QCollator& collator = *cached;
  // Keys are made on first use: a page added behind a long sorted run needs
  // the keys of the new tiles and of the few old ones it is compared with.
  std::vector<std::optional<SortEntry>> made(tiles.size());
  auto entry = [&](size_t i) -> const SortEntry& {
    std::optional<SortEntry>& slot = made[i];
    if (slot) return *slot;
    const ZKNShelfTile& t = *tiles[i];
    SortEntry& e = slot.emplace();
    e.index = i;
    e.trial = ZKNBookIDIsTrial(t.bookID());
    if (!keyed) return e;
    e.bookID = t.bookID();
    e.kana = collator.sortKey(t.bookNameKana());
    if (sortOrder == 2 || sortOrder == 3) e.writer = collator.sortKey(t.writerNameKana());
    if (sortOrder == 4 || sortOrder == 5) e.time = t.buyDateTimeValue();
    return e;
  };

  // A strict weak order: every key is a total preorder and the book ID
  // breaks the remaining ties; equal entries keep their order (stable sort).
  auto less = [&](const SortEntry& a, const SortEntry& b) {
    if (trialLast && a.trial != b.trial) return !a.trial;
    if (!keyed) return false;
    int r = 0;
    switch (sortOrder) {
      case 0: r = compareKeys(a.kana, b.kana); break;
      case 1: r = -compareKeys(a.kana, b.kana); break;
      case 2: r = compareKeys(a.writer, b.writer); if (!r) r = compareKeys(a.kana, b.kana); break;
      case 3: r = -compareKeys(a.writer, b.writer); if (!r) r = -compareKeys(a.kana, b.kana); break;
      case 4:
      case 5: {
        const bool asc = sortOrder == 4;
        // No purchase time: first in ascending order, last in descending.
        const bool za = a.time == 0, zb = b.time == 0;
        if (za != zb) return asc ? za : zb;
        if (!za && a.time != b.time) return asc ? a.time < b.time : a.time > b.time;
        r = asc ? compareKeys(a.kana, b.kana) : -compareKeys(a.kana, b.kana);
        break;
      }
    }
    if (r) return r < 0;
    return a.bookID < b.bookID;
  };
  // The tiles already placed are in order and only the new ones at the end
  // need sorting: the caller may say how many are placed, else the longest
  // ordered run from the start counts as placed.
  size_t sorted = std::min(sortedPrefix, tiles.size());
  if (sorted == 0) {
    sorted = 1;
    while (sorted < tiles.size() && !less(entry(sorted), entry(sorted - 1))) ++sorted;
  }
  if (sorted == tiles.size()) return;
  std::vector<size_t> added(tiles.size() - sorted);
  for (size_t i = 0; i < added.size(); ++i) added[i] = sorted + i;
  std::stable_sort(added.begin(), added.end(), [&](size_t a, size_t b) { return less(entry(a), entry(b)); });
  // Merging two stably sorted runs gives what one stable sort would: each
  // new tile goes behind the placed tiles that are not greater.
  std::vector<ZKNShelfTilePtr> out;
  out.reserve(tiles.size());
  size_t placed = 0;
  for (size_t a : added) {
    size_t lo = placed, hi = sorted;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (less(entry(a), entry(mid))) hi = mid;
      else lo = mid + 1;
    }
    for (; placed < lo; ++placed) out.push_back(std::move(tiles[placed]));
    out.push_back(std::move(tiles[a]));
  }
  for (; placed < sorted; ++placed) out.push_back(std::move(tiles[placed]));
  tiles = std::move(out);
}

void ZKNSortTilesByBookID(std::vector<ZKNShelfTilePtr>& tiles) {
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const ZKNShelfTilePtr& a, const ZKNShelfTilePtr& b) { return a->bookID() < b->bookID(); });
}
