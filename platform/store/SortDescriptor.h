#pragma once

#include <QString>

namespace platform {

// Orders fetch results by one attribute of the fetched entity. Strings compare
// by the localized collation of the system locale unless `Binary` is asked
// for (identifiers). Absent values come first in ascending order. Rows equal
// on every descriptor keep the order of their row numbers, in the direction
// of the last descriptor, so results are always deterministic.
class SortDescriptor {
public:
  enum class Comparison { Localized, Binary };

  SortDescriptor(QString key, bool ascending, Comparison comparison = Comparison::Localized)
      : key_(std::move(key)), ascending_(ascending), comparison_(comparison) {}

  const QString& key() const { return key_; }
  bool ascending() const { return ascending_; }
  Comparison comparison() const { return comparison_; }

private:
  QString key_;
  bool ascending_ = true;
  Comparison comparison_ = Comparison::Localized;
};

}  // namespace platform
