#pragma once

#include <optional>

#include "foundation/ZKMenuTableView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class MenuItem;
}  // namespace platform

class ZKBookPlayerButton;

// The pop-up sheet of a reader's zoom: the three fits, the typed-scale
// entry and six percentages, with zoom-in and zoom-out buttons. Rows are
// enabled and marked by validating a probe menu item of the row's command
// with the responder, so the list agrees with the reader's menus. Picking a
// row ends the sheet with its code (100-102 fits, 200 typed scale, 300-305
// percentages); Close ends it with 0.
class ZKSelectScaleWindowController : public platform::WindowController,
                                      public ZKMenuTableViewDataSource,
                                      public ZKMenuTableViewDelegate {
 public:
  ZKSelectScaleWindowController();
  ~ZKSelectScaleWindowController() override;

  platform::Responder* responder() const { return responder_.get(); }
  void setResponder(platform::Responder* responder) { responder_ = responder; }
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  void setZoomInSelector(platform::Selector s) { zoomInSelector_ = std::move(s); }
  void setZoomOutSelector(platform::Selector s) { zoomOutSelector_ = std::move(s); }

  void zoomInButtonSelected(QObject* sender = nullptr);
  void zoomOutButtonSelected(QObject* sender = nullptr);
  void cancelButtonSelected(QObject* sender = nullptr);
  // The row's code; 0 for separators and rows outside the list.
  static qint64 responseAtRow(qint64 row, qint64 section);
  // The probe item of a fit or percentage row; none for the other rows.
  static std::unique_ptr<platform::MenuItem> probeItemAtRow(qint64 row, qint64 section);

  qint64 numberOfSectionsInMenuTableView(ZKMenuTableView*) override { return 3; }
  qint64 menuTableViewNumberOfRowsAtSection(ZKMenuTableView*, qint64 section) override;
  QString menuTableViewItemText(ZKMenuTableView*, qint64 row, qint64 section) override;
  bool menuTableViewIsItemEnabled(ZKMenuTableView*, qint64 row, qint64 section) override;
  bool menuTableViewIsItemOn(ZKMenuTableView*, qint64 row, qint64 section) override;
  void menuTableViewItemDidSelect(ZKMenuTableView*, qint64 row, qint64 section) override;

  ZKMenuTableView* menuTableView() const { return menuTableView_; }
  ZKBookPlayerButton* zoomInButton() const { return zoomInButton_; }
  ZKBookPlayerButton* zoomOutButton() const { return zoomOutButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }

 private:
  void zoom(const std::optional<platform::Selector>& selector);
  void end(qint64 code);

  platform::ResponderRef responder_, target_;
  std::optional<platform::Selector> zoomInSelector_, zoomOutSelector_;
  ZKMenuTableView* menuTableView_ = nullptr;
  ZKBookPlayerButton* zoomInButton_ = nullptr;
  ZKBookPlayerButton* zoomOutButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
};
