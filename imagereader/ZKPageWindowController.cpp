/*
 * Handles typed page numbers: the number is stored first and tested second, and the sheet ends
 * with 1 or beeps and stays open.
 */
#include "imagereader/ZKPageWindowController.h"

#include <algorithm>

#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

using namespace platform;

ZKPageWindowController::ZKPageWindowController() : ZKNumberSheet(QStringLiteral("page")) {}

ZKPageWindowController::~ZKPageWindowController() = default;

void ZKPageWindowController::setPage(quint64 page) {
  if (page == page_) return;
  page_ = page;
  field()->setStringValue(QString::number(page));
}

void ZKPageWindowController::setNumberOfPages(quint64 count) {
  if (count == numberOfPages_) return;
  numberOfPages_ = count;
  numberOfPagesLabel()->setStringValue(
      ZKImageReaderLocalizedString(QStringLiteral("(1~%lu)")).replace(QStringLiteral("%lu"), QString::number(count)));
}

void ZKPageWindowController::okButtonSelected(QObject*) {
  // Not a number reads as 0; a negative number is refused as 0 is.
  setPage(quint64(std::max<qint64>(0, field()->integerValue())));
  // With 10 pages set, 7 ends the sheet; 12 and 0 beep, yet page() keeps the refused number. While
  // the count is still 0, every number is refused.
  if (page_ != 0 && page_ <= numberOfPages_) {
    end(1);
  } else {
    Application::shared().beep();
  }
}


