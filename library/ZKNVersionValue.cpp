#include "library/ZKNVersionValue.h"

#include <QStringList>

#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/Strings.h"

ZKNVersionValue::ZKNVersionValue(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < parts.size() && i < 4; ++i)
    values_[size_t(i)] = static_cast<quint64>(platform::integerValue(parts[i]));
}

int ZKNVersionValue::versionCompare(const ZKNVersionValue& other) const {
  for (int i = 0; i < 4; ++i) {
    const quint64 mine = values_[size_t(i)], theirs = other.valueAtIndex(i);
    if (mine < theirs) return -1;
    if (mine > theirs) return 1;
  }
  return 0;
}

std::shared_ptr<ZKNVersionValue> ZKNVersionValue::versionFromBundle() {
  return versionWithString(ZKNLibraryEnvironment::current().fourComponentsBundleVersion());
}
