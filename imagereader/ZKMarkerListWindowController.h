#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "imagereader/ZKBookMarker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
}  // namespace platform

class ZKMarkerListWindowController;

// The text reader's highlighted passages: maps with "string", "color"
// (0xAARRGGBB) and "page".
class ZKMarkerListWindowControllerDelegate {
 public:
  virtual ~ZKMarkerListWindowControllerDelegate() = default;
  virtual std::optional<QVariantList> textMarkerListForMarkerListWindowController(ZKMarkerListWindowController*) {
    return std::nullopt;
  }
  virtual void markerListWindowControllerJumpToIndex(ZKMarkerListWindowController*, quint32 /*row*/) {}
  virtual void markerListWindowControllerDeleteMarkerAtIndex(ZKMarkerListWindowController*, quint32 /*row*/) {}
};

// A table that turns the delete keys into its delete action.
class ZKMarkerListTableView : public platform::TableView {
 public:
  using platform::TableView::TableView;
  void setTarget(platform::Responder* target) { target_ = target; }
  void setDeleteSelector(std::optional<platform::Selector> s) { deleteSelector_ = std::move(s); }
  void keyDown(const platform::Event& e) override;

 private:
  platform::ResponderRef target_;
  std::optional<platform::Selector> deleteSelector_;
};

// Lists the text markers, jumps to the chosen one, deletes the selected
// ones. Its window's closing (or OK) ends it with 1, as a sheet or a modal
// window.
class ZKMarkerListWindowController : public platform::WindowController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  ZKMarkerListWindowController();
  ~ZKMarkerListWindowController() override;

  void setDelegate(ZKMarkerListWindowControllerDelegate* delegate) { delegate_ = delegate; }
  const std::shared_ptr<ZKBookMarker>& editingMarker() const { return editingMarker_; }
  ZKMarkerListTableView* tableView() const { return tableView_; }
  const QVariantList& textMarkerList() const { return textMarkerList_; }
  const std::shared_ptr<platform::Menu>& deleteMenu() const { return deleteMenu_; }

  void reloadTextMarkerList();
  void updateTableHeader() {}
  void removeMakerFromList(QObject* sender);
  void okButtonSelected(QObject* sender);
  void windowWillClose(const platform::Notification& n);
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override;

  QString textOfRow(qint64 row) const;
  QString pageOfRow(qint64 row) const;
  // "textmarker_1" to "textmarker_3" by the marker's colour word.
  static QString iconNameForColor(quint32 color);
  // The bundle picture of `iconNameForColor`; no image when it is missing.
  static platform::Image iconForColor(quint32 color);

  qint64 numberOfRows(platform::TableView*) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  void selectionDidChange(platform::TableView* table) override;

 private:
  void end();

  ZKMarkerListWindowControllerDelegate* delegate_ = nullptr;
  std::shared_ptr<ZKBookMarker> editingMarker_;
  ZKMarkerListTableView* tableView_ = nullptr;
  platform::Button* okButton_ = nullptr;
  std::shared_ptr<platform::Menu> deleteMenu_;
  QVariantList textMarkerList_;
  platform::NotificationObserver closeObserver_;
};
