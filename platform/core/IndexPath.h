#pragma once

#include <QtGlobal>
#include <initializer_list>
#include <limits>
#include <vector>

namespace platform {

// The platform's "no such index".
inline constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

// A path of indexes into nested lists (section, row, ...). Compared
// lexicographically, a shorter path before its extensions.
class IndexPath {
public:
  IndexPath() = default;
  IndexPath(std::initializer_list<qint64> indexes) : indexes_(indexes) {}
  explicit IndexPath(std::vector<qint64> indexes) : indexes_(std::move(indexes)) {}

  size_t length() const { return indexes_.size(); }
  // NotFound past the end.
  qint64 indexAtPosition(size_t position) const {
    return position < indexes_.size() ? indexes_[position] : NotFound;
  }
  IndexPath indexPathByAddingIndex(qint64 index) const {
    auto v = indexes_;
    v.push_back(index);
    return IndexPath(std::move(v));
  }
  IndexPath indexPathByRemovingLastIndex() const {
    auto v = indexes_;
    if (!v.empty()) v.pop_back();
    return IndexPath(std::move(v));
  }
  const std::vector<qint64>& indexes() const { return indexes_; }

  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath& a, const IndexPath& b) { return a.indexes_ <=> b.indexes_; }

private:
  std::vector<qint64> indexes_;
};

}  // namespace platform
