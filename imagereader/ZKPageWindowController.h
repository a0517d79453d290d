#pragma once

#include <QtGlobal>

#include "imagereader/ZKNumberSheet.h"

// The sheet in which the reader types a page number to jump to. It ends
// with 1 for an accepted number between 1 and numberOfPages, 0 for Cancel.
class ZKPageWindowController : public ZKNumberSheet {
 public:
  ZKPageWindowController();
  ~ZKPageWindowController() override;

  quint64 page() const { return page_; }
  void setPage(quint64 page);
  quint64 numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(quint64 count);

  void okButtonSelected(QObject* sender = nullptr) override;

 private:
  quint64 page_ = 0;
  quint64 numberOfPages_ = 0;
};
