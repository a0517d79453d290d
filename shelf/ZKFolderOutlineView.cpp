/*
 * Turns certain key presses into requests to the folder delegate and leaves the rest to the base
 * outline.
 */
#include "shelf/ZKFolderOutlineView.h"

#include "platform/ui/Event.h"

ZKFolderOutlineView::ZKFolderOutlineView(const platform::Rect& frame) : platform::OutlineView(frame) {
  // The row views draw the selection.
  setSelectionHighlightStyle(-1);
}

void ZKFolderOutlineView::keyDown(const platform::Event& e) {
  const QString& characters = e.characters();
  // Only the first character counts; an event without characters becomes 0, which matches no case
  // and reaches the base class.
  switch (characters.isEmpty() ? 0 : characters.at(0).unicode()) {
    case 13:
    case 3:
      didRequestEnter();
      return;
    case 127:
    case 8:
    case 63272:
      didRequestDelete();
      return;
    case 9:
      didRequestNextFirstResponder();
      return;
    default:
      platform::OutlineView::keyDown(e);
  }
}

// Without a delegate the key is still consumed, because keyDown() returns after this call.
void ZKFolderOutlineView::didRequestEnter() {
  if (folderDelegate_) folderDelegate_->folderOutlineViewDidRequestEnter(this);
}

void ZKFolderOutlineView::didRequestDelete() {
  if (folderDelegate_) folderDelegate_->folderOutlineViewDidRequestDelete(this);
}

void ZKFolderOutlineView::didRequestNextFirstResponder() {
  if (folderDelegate_) folderDelegate_->folderOutlineViewDidRequestNextFirstResponder(this);
}
