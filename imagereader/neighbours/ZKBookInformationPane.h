#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

class ZKNBook;
class ZKBookInformationPane;

namespace platform {
class View;
}

class ZKBookInformationPaneDelegate {
 public:
  virtual ~ZKBookInformationPaneDelegate() = default;
  // The next book of the series was chosen in the pane.
  virtual void utilitiesViewControllerDidSelectNextBook(ZKBookInformationPane* pane) { (void)pane; }
};

// The utilities pane of a reader window (the book-information pane). The
// sidebar's view controller implements it and installs its maker; without
// one the reader has no pane.
class ZKBookInformationPane {
 public:
  using Maker = std::function<std::shared_ptr<ZKBookInformationPane>()>;
  static Maker& maker() {
    static Maker installed;
    return installed;
  }

  // Type codes: 1 the image reader's pane, 2 the book's information.
  static constexpr qint64 TypeImageReader = 1;
  static constexpr qint64 TypeBookInformation = 2;

  virtual ~ZKBookInformationPane() = default;
  virtual void setType(qint64 type) = 0;
  virtual void setDelegate(ZKBookInformationPaneDelegate* delegate) = 0;
  virtual void setObject(const std::shared_ptr<ZKNBook>& book) = 0;
  virtual platform::View* view() = 0;
  virtual void reloadContents() = 0;
};
