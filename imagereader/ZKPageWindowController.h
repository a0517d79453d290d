#pragma once

#include <QtGlobal>

#include "imagereader/ZKNumberSheet.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

// The sheet in which the reader types a page number to jump to. It ends
// with 1 for an accepted number between 1 and numberOfPages, 0 for Cancel.
class ZKPageWindowController : public platform::WindowController {
 public:
  ZKPageWindowController();
  ~ZKPageWindowController() override;

  quint64 page() const { return page_; }
  void setPage(quint64 page);
  quint64 numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(quint64 count);

  void okButtonSelected(QObject* sender = nullptr);
  void cancelButtonSelected(QObject* sender = nullptr);

  platform::TextField* field() const { return sheet_.field; }
  platform::TextField* label() const { return sheet_.label; }
  platform::TextField* numberOfPagesLabel() const { return sheet_.rangeLabel; }
  platform::Button* okButton() const { return sheet_.okButton; }
  platform::Button* cancelButton() const { return sheet_.cancelButton; }

 private:
  void end(qint64 code);

  quint64 page_ = 0;
  quint64 numberOfPages_ = 0;
  ZKNumberSheet sheet_;
};
