#pragma once

#include <QString>

#include <memory>

#include "platform/ui/Responder.h"

namespace platform {

class Document;
class Window;

// Owns one window, made on first use by loadWindow(), and links it to the
// document it shows (not owned: the document owns its controllers).
class WindowController : public Responder {
 public:
  explicit WindowController(std::unique_ptr<Window> window = nullptr);
  ~WindowController() override;

  // Loads the window when there is none yet, then calls windowDidLoad().
  Window* window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void setWindow(std::unique_ptr<Window> window);

  Document* document() const { return document_; }
  // Set by the document when it adds the controller.
  virtual void setDocument(Document* document);

  virtual void windowWillLoad() {}
  // Called by window() when there is none: the default makes an empty window.
  virtual void loadWindow();
  virtual void windowDidLoad() {}

  // The title for the document's display name; the name itself by default.
  virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const { return displayName; }
  void synchronizeWindowTitleWithDocumentName();

  // Shows the window (loading it first), in front, key and main.
  virtual void showWindow();
  bool isWindowShown() const { return shown_; }
  // Closes the window (will-close and all); the document is told, so that
  // it can let the controller go (and close itself when it was the last).
  virtual void close();
  // Told by the window once it closed, however it was closed.
  virtual void windowDidClose();

  // The title last given to the window.
  const QString& windowTitle() const { return title_; }
  void setWindowTitle(const QString& title);

 private:
  std::unique_ptr<Window> window_;
  Document* document_ = nullptr;
  QString title_;
  bool shown_ = false;
  bool loading_ = false;
  bool closing_ = false;
};

}  // namespace platform
