#pragma once

#include <functional>
#include <memory>

#include "imagereader/ZKExposeBookWindowController.h"
#include "platform/core/Geometry.h"
#include "platform/ui/WindowController.h"

class ZKNBook;

// What the book document asks of the text-book view: the reading settings
// it sets from the user defaults and the values it stores per book.
class ZKTextBookView {
 public:
  virtual ~ZKTextBookView() = default;
  virtual void setFontSizeIndex(qint64 index) = 0;
  virtual void setMarginIndex(qint64 index) = 0;
  virtual void setLineSpaceIndex(qint64 index) = 0;
  virtual void setCharacterSpaceIndex(qint64 index) = 0;
  virtual void setColorIndex(qint64 index) = 0;
  virtual qint64 layout() const = 0;
  virtual float scale() const = 0;
  virtual platform::Point offset() const = 0;
};

// The text-book window as the book document makes it. The text reader's
// window controller implements this and installs its maker at start-up;
// without a maker no text book opens.
class ZKTextBookWindowController : public platform::WindowController, public ZKExposeBookWindowController {
 public:
  using Maker = std::function<std::unique_ptr<ZKTextBookWindowController>(const std::shared_ptr<ZKNBook>& book)>;
  static Maker& maker() {
    static Maker installed;
    return installed;
  }

  virtual void loadContents() = 0;
  // Stores and syncs the reading state when the application goes inactive.
  virtual void suspendBook() {}
  virtual ZKTextBookView* textBookView() const = 0;
  // The reader stands on the book's copyright page.
  virtual bool shouldShowLastPageView() const { return false; }
};
