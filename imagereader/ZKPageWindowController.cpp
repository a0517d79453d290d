#include "imagereader/ZKPageWindowController.h"

#include <algorithm>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKNumberSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

using namespace platform;

ZKPageWindowController::ZKPageWindowController() {
  setWindow(sheet_.make(QStringLiteral("page"), [this] { cancelButtonSelected(); }, [this] { okButtonSelected(); }));
}

ZKPageWindowController::~ZKPageWindowController() = default;

void ZKPageWindowController::setPage(quint64 page) {
  if (page == page_) return;
  page_ = page;
  sheet_.field->setStringValue(QString::number(page));
}

void ZKPageWindowController::setNumberOfPages(quint64 count) {
  if (count == numberOfPages_) return;
  numberOfPages_ = count;
  sheet_.rangeLabel->setStringValue(
      ZKImageReaderLocalizedString(QStringLiteral("(1~%lu)")).replace(QStringLiteral("%lu"), QString::number(count)));
}

void ZKPageWindowController::okButtonSelected(QObject*) {
  // Not a number reads as 0; a negative number is refused as 0 is.
  setPage(quint64(std::max<qint64>(0, sheet_.field->integerValue())));
  if (page_ != 0 && page_ <= numberOfPages_) {
    end(1);
  } else {
    Application::shared().beep();
  }
}

void ZKPageWindowController::cancelButtonSelected(QObject*) { end(0); }

void ZKPageWindowController::end(qint64 code) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}
