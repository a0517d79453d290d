// Reads arbitrary text as trunk-room record lines (paging, photo-book, list
// and folder lines) and files the books in a stacking section, checking that
// no book is lost or counted twice.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "cloud/trunkroom/ZKNTrunkBookImpl.h"
#include "cloud/trunkroom/ZKNTrunkFolderLine.h"
#include "cloud/trunkroom/ZKNTrunkSection.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ZKNTrunkSection section;
  section.setStacking(size % 2 == 0);
  section.setSortOrder(static_cast<qint32>(size % 7));
  size_t filed = 0;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    for (const auto& book :
         {ZKNTrunkBookImpl::fromPagingString(line), ZKNTrunkBookImpl::fromPublishPagingString(line),
          ZKNTrunkBookImpl::fromListString(line)}) {
      if (!book) continue;
      check(!book->bookID().isEmpty());
      section.addBook(book);
      ++filed;
    }
    if (auto folder = ZKNTrunkFolderLine::parse(line)) check(line.count(u'\t') >= 3);
  }
  section.sortBooks();
  check(section.numberOfBooks() == filed);
  check(section.books().size() == filed);
  return 0;
}
