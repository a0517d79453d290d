#include "foundation/ZKWindow.h"

#include "platform/ui/Application.h"

using namespace platform;

ZKWindow::ZKWindow(const Rect& frame) : Window(frame) {}

ZKWindow::~ZKWindow() {
  if (sheetParent_) sheetParent_->endSheet(this, ModalResponseAbort);
  if (attachedSheet_) endSheet(attachedSheet_, ModalResponseAbort);
}

bool ZKWindow::beginSheet(ZKWindow* sheet, Completion completion) {
  if (!sheet || sheet == this || attachedSheet_ || sheet->sheetParent_ || sheet->attachedSheet_) return false;
  attachedSheet_ = sheet;
  sheet->sheetParent_ = this;
  completion_ = std::move(completion);
  return true;
}

void ZKWindow::endSheetWithResponse(qint64 returnCode) {
  if (sheetParent_) sheetParent_->endSheet(this, returnCode);
}

void ZKWindow::endSheet(ZKWindow* sheet, qint64 returnCode) {
  if (!sheet || sheet != attachedSheet_) return;
  attachedSheet_ = nullptr;
  sheet->sheetParent_ = nullptr;
  // Taken out first: the completion may start the next sheet.
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(returnCode);
}
