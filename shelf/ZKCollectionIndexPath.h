#pragma once

#include <QtGlobal>
#include <compare>
#include <limits>

// The position of one item of the grid: ordered by section, then index.
struct ZKCollectionIndexPath {
  static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

  qint64 section = NotFound;
  qint64 index = NotFound;

  static constexpr ZKCollectionIndexPath none() { return {}; }
  constexpr bool isNone() const { return section == NotFound && index == NotFound; }

  friend constexpr auto operator<=>(const ZKCollectionIndexPath&, const ZKCollectionIndexPath&) = default;
};
