// The library's book records sit on the store, which the fuzz build does not
// have. With no library books no volume is local.
#include <QString>

#include "library/ZKNSeriesBook.h"

void ZKNSeriesBook::updateLocal(const BooksDictionary& books) { local_ = false, (void)books; }
