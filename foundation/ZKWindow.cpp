#include "foundation/ZKWindow.h"

#include "platform/ui/Application.h"

using namespace platform;

ZKWindow::ZKWindow(const Rect& frame) : Window(frame) {}

ZKWindow::ZKWindow(const Rect& contentRect, uint64_t styleMask) : Window(contentRect, styleMask) {}

ZKWindow::~ZKWindow() {
  // The platform drops the completions of a window that goes away; ours
  // still hear their one end.
  destroying_ = true;
  if (Window* parent = sheetParent()) parent->endSheet(this, ModalResponseAbort);
  while (Window* sheet = attachedSheet()) endSheet(sheet, ModalResponseAbort);
}

bool ZKWindow::beginSheet(Window* sheet, Completion completion) {
  // What the platform would refuse later (answering with an abort) is
  // refused here, at once and without an answer.
  if (destroying_ || !sheet || sheet == this || attachedSheet() || sheet->isSheet() || sheet->attachedSheet())
    return false;
  for (Window* p = sheetParent(); p; p = p->sheetParent())
    if (p == sheet) return false;
  Window::beginSheet(sheet, std::move(completion));
  return true;
}

void ZKWindow::endSheetWithResponse(qint64 returnCode) {
  if (Window* parent = sheetParent()) parent->endSheet(this, returnCode);
}
