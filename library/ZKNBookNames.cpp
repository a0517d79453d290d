// The book-ID and file-name rules, apart from the book record so that the
// readers of outside text can be built without the library's store.
#include <QString>

#include "library/ZKNBook.h"

bool ZKNBookIDIsValid(const QString& bookID) {
  if (bookID.size() != 20) return false;
  for (QChar c : bookID) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
    if (!ok) return false;
  }
  return true;
}

bool ZKNFileNameIsValid(const QString& fileName) {
  if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) return false;
  return !fileName.contains(u'/') && !fileName.contains(QChar(0));
}
