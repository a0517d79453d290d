#pragma once

#include <QtGlobal>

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

  platform::TextField* field() const { return field_; }
  platform::TextField* label() const { return label_; }
  platform::TextField* numberOfPagesLabel() const { return numberOfPagesLabel_; }
  platform::Button* okButton() const { return okButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }

 private:
  void end(qint64 code);

  quint64 page_ = 0;
  quint64 numberOfPages_ = 0;
  platform::TextField* label_ = nullptr;
  platform::TextField* field_ = nullptr;
  platform::TextField* numberOfPagesLabel_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
