#include "platform/ui/WindowController.h"

#include "platform/ui/Document.h"
#include "platform/ui/Window.h"

namespace platform {

WindowController::WindowController(std::unique_ptr<Window> window) : window_(std::move(window)) {}
WindowController::~WindowController() = default;

Window* WindowController::window() {
  if (!window_ && !loading_) {
    loading_ = true;
    windowWillLoad();
    loadWindow();
    loading_ = false;
    if (window_) {
      window_->setNextResponder(this);
      windowDidLoad();
      synchronizeWindowTitleWithDocumentName();
    }
  }
  return window_.get();
}

void WindowController::setWindow(std::unique_ptr<Window> window) {
  window_ = std::move(window);
  if (window_) window_->setNextResponder(this);
}

void WindowController::loadWindow() { setWindow(std::make_unique<Window>()); }

void WindowController::setDocument(Document* document) {
  document_ = document;
  synchronizeWindowTitleWithDocumentName();
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
  if (document_ && window_) title_ = windowTitleForDocumentDisplayName(document_->displayName());
}

void WindowController::showWindow() {
  if (Window* w = window()) {
    w->makeKeyWindow();
    w->makeMainWindow();
    shown_ = true;
  }
}

void WindowController::close() {
  if (closing_) return;
  closing_ = true;
  shown_ = false;
  // The document may let this controller go: nothing of it is used after.
  if (Document* doc = document_) {
    doc->windowControllerDidClose(this);
    return;
  }
  closing_ = false;
}

}  // namespace platform
