#include "platform/ui/WindowController.h"

#include "platform/ui/Document.h"
#include "platform/ui/Window.h"

namespace platform {

WindowController::WindowController(std::unique_ptr<Window> window) : window_(std::move(window)) {
  // Close Window (Ctrl+W) reaches every window through its controller; a
  // controller with its own way of closing registers its own handler.
  registerAction("performClose:", [this](QObject*) {
    if (Window* w = this->window()) w->performClose();
  });
}
WindowController::~WindowController() {
  clearWeakReferences();
}

Window* WindowController::window() {
  if (!window_ && !loading_) {
    loading_ = true;
    windowWillLoad();
    loadWindow();
    loading_ = false;
    if (window_) {
      window_->setNextResponder(this);
      window_->setWindowController(this);
      windowDidLoad();
      synchronizeWindowTitleWithDocumentName();
    }
  }
  return window_.get();
}

void WindowController::setWindow(std::unique_ptr<Window> window) {
  window_ = std::move(window);
  if (window_) {
    window_->setNextResponder(this);
    window_->setWindowController(this);
  }
}

void WindowController::loadWindow() { setWindow(std::make_unique<Window>()); }

void WindowController::setDocument(Document* document) {
  document_ = document;
  synchronizeWindowTitleWithDocumentName();
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
  if (document_ && window_) {
    title_ = windowTitleForDocumentDisplayName(document_->displayName());
    window_->setTitle(title_);
  }
}

void WindowController::setWindowTitle(const QString& title) {
  title_ = title;
  if (window_) window_->setTitle(title);
}

void WindowController::showWindow() {
  if (Window* w = window()) {
    shown_ = true;
    w->makeKeyAndOrderFront();
  }
}

void WindowController::close() {
  if (closing_) return;
  if (window_ && window_->isVisible()) {
    // The window tells windowDidClose when it is done.
    window_->close();
    return;
  }
  windowDidClose();
}

void WindowController::windowDidClose() {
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
