// The library's checks and the date reading sit on the store and the
// application's settings, which the fuzz build does not have. These accept
// every book ID and file name, so that every field of a line is reached.
#include <QString>

#include "platform/core/Date.h"

bool ZKNBookIDIsValid(const QString& bookID) {
  return !bookID.isEmpty();
}
bool ZKNFileNameIsValid(const QString& fileName) {
  return !fileName.isEmpty();
}

namespace ZKNUtilityAdditions {
platform::TimeInterval absoluteTime(const QString& s) {
  return s.count(u'/') == 2 ? 1.0 + s.size() : 0;
}
}  // namespace ZKNUtilityAdditions
