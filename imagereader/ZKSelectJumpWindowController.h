#pragma once

#include <QVariantList>

#include "foundation/ZKMenuTableView.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class ScrollView;
}  // namespace platform

// The jump sheet of both readers: book information, the bookmark, the page
// dialog, the chapters and the navigation and link commands, one row each.
// Picking a row ends the sheet with the row's code; Close ends it with 0.
class ZKSelectJumpWindowController : public platform::WindowController,
                                     public ZKMenuTableViewDataSource,
                                     public ZKMenuTableViewDelegate {
 public:
  ZKSelectJumpWindowController();
  ~ZKSelectJumpWindowController() override;

  bool hasBookmark() const { return hasBookmark_; }
  void setHasBookmark(bool v) { hasBookmark_ = v; }
  bool hasNavigation() const { return hasNavigation_; }
  void setHasNavigation(bool v) { hasNavigation_ = v; }
  bool isNavigating() const { return isNavigating_; }
  void setIsNavigating(bool v) { isNavigating_ = v; }
  bool hasLinkJump() const { return hasLinkJump_; }
  void setHasLinkJump(bool v) { hasLinkJump_ = v; }

  // Keeps the chapters not titled "Invisible" and fits the sheet to its rows.
  void setChapters(const QVariantList& chapters);
  const QVariantList& chapters() const { return chapters_; }
  // The kept chapter at that position; none beyond the end.
  std::optional<QVariantMap> chapterAtIndex(qint64 position) const;
  // The code a row answers (0 for separators).
  qint64 responseAtRow(qint64 row, qint64 section) const;
  // The chapter position of a chapter row's code; none for other codes.
  static std::optional<qint64> chapterPositionOfResponse(qint64 code);

  void cancelButtonSelected(QObject* sender = nullptr);
  ZKMenuTableView* menuTableView() const { return menuTableView_; }
  platform::ScrollView* scrollView() const { return scrollView_; }

  qint64 numberOfSectionsInMenuTableView(ZKMenuTableView*) override { return 7; }
  qint64 menuTableViewNumberOfRowsAtSection(ZKMenuTableView*, qint64 section) override;
  QString menuTableViewItemText(ZKMenuTableView*, qint64 row, qint64 section) override;
  bool menuTableViewIsItemEnabled(ZKMenuTableView*, qint64 row, qint64 section) override;
  void menuTableViewItemDidSelect(ZKMenuTableView*, qint64 row, qint64 section) override;

 private:
  void updateMenuTableView();
  void end(qint64 code);

  bool hasBookmark_ = false, hasNavigation_ = false, isNavigating_ = false, hasLinkJump_ = false;
  QVariantList chapters_;
  platform::ScrollView* scrollView_ = nullptr;
  ZKMenuTableView* menuTableView_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
};
