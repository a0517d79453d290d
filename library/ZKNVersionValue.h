#pragma once

#include <QString>
#include <array>
#include <memory>

// A dotted version of up to four unsigned components; missing ones are 0.
class ZKNVersionValue {
public:
  explicit ZKNVersionValue(const QString& text);

  static std::shared_ptr<ZKNVersionValue> versionWithString(const QString& text) {
    return std::make_shared<ZKNVersionValue>(text);
  }
  // The application's own version.
  static std::shared_ptr<ZKNVersionValue> versionFromBundle();

  // 0 for any index outside 0..3.
  quint64 valueAtIndex(qint64 index) const { return index >= 0 && index < 4 ? values_[size_t(index)] : 0; }
  // -1 when this is the lower version, 1 when higher, 0 when equal.
  int versionCompare(const ZKNVersionValue& other) const;

private:
  std::array<quint64, 4> values_{};
};
