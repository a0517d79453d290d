// The folders pane as the shelf drives it.

#include "shelf/ZKShelfViewController.h"

// Creates the controller that holds the folders pane's view and gives that view out, by ownership
// in foldersPaneView and as a borrowed pointer in foldersView. The pane must be made before its
// view is taken; foldersView alone may be called earlier and then returns null.
void ZKShelfViewController::makeFoldersPane() {
  foldersPane_ = std::make_shared<platform::ViewController>();
  // Left on, the autoresizing mask would produce constraints of its own, which can conflict with
  // those the layout sets.
  foldersPane_->view()->setTranslatesAutoresizingMaskIntoConstraints(false);
}

std::unique_ptr<platform::View> ZKShelfViewController::foldersPaneView() { return foldersPane_->takeView(); }

platform::View* ZKShelfViewController::foldersView() const { return foldersPane_ ? foldersPane_->view() : nullptr; }
void ZKShelfViewController::foldersReloadItems() {}
void ZKShelfViewController::foldersDeselectAndReloadItems() {}
void ZKShelfViewController::foldersReloadItemWithFolder(const std::shared_ptr<ZKNBookFolder>&) {}
void ZKShelfViewController::foldersReloadRecentBook() {}
void ZKShelfViewController::foldersMakeFirstResponder() {}
void ZKShelfViewController::foldersUpdateViewConstraints() {}
platform::Rect ZKShelfViewController::foldersOutlineVisibleRect() const { return {}; }
void ZKShelfViewController::foldersScrollRectToVisible(const platform::Rect&) {}
platform::Responder* ZKShelfViewController::foldersResponder() const { return nullptr; }
