// The library's book records sit on the store, which the fuzz build does not
// have. The book-ID rule is the library's own; with no library books no
// volume is local.
#include <QString>

#include "library/ZKNSeriesBook.h"

bool ZKNBookIDIsValid(const QString& bookID) {
  if (bookID.size() != 20) return false;
  for (const QChar c : bookID)
    if (!(c.isDigit() && c.unicode() < 128) && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && c != u'-' &&
        c != u'_')
      return false;
  return true;
}

void ZKNSeriesBook::updateLocal(const BooksDictionary& books) { local_ = false, (void)books; }
