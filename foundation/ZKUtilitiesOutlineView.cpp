#include "foundation/ZKUtilitiesOutlineView.h"

using namespace platform;

ZKUtilitiesOutlineView::ZKUtilitiesOutlineView(const Rect& frame) : OutlineView(frame) {}

void ZKUtilitiesOutlineView::setDelegate(OutlineViewDelegate* delegate) {
  delegate_ = delegate;
  setOutlineDelegate(delegate);
}

void ZKUtilitiesOutlineView::keyDown(const Event& e) {
  const QString& characters = e.characters();
  if (!characters.isEmpty() && characters.at(0) == QChar(9)) {
    if (auto* d = dynamic_cast<ZKUtilitiesOutlineViewDelegate*>(delegate_))
      d->utilitiesOutlineViewDidRequestNextFirstResponder(this);
    return;
  }
  OutlineView::keyDown(e);
}
