#pragma once

#include <QString>
#include <memory>

#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKMarkerWindowControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

class ZKMarkerColorView;
namespace platform {
class Box;
class Button;
class TextField;
class TextView;
}  // namespace platform

inline const QString ZKMarkerSelectedIndexPreference = QStringLiteral("ZK marker selected index");

// The marker sheet: makes a marker on the shown page (colour and memo), or
// lists the book's markers to read, edit, jump to and delete. Every change
// to the book goes through the delegate; a new marker is made by the reader
// from the sheet's state after it ended with 1.
class ZKMarkerWindowController : public platform::WindowController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr qint64 kMemoLength = 144;

  ZKMarkerWindowController();
  ~ZKMarkerWindowController() override;

  void setDelegate(ZKMarkerWindowControllerDelegate* delegate) { delegate_ = delegate; }
  bool isCreate() const { return create_; }
  void setCreate(bool create);
  const std::shared_ptr<ZKBookMarker>& editingMarker() const { return editingMarker_; }
  void setEditingMarker(std::shared_ptr<ZKBookMarker> marker);
  quint64 selectedColorIndex() const;
  const ZKBookMarkerList& markerList() const { return markerList_; }

  void reloadMarkerList();
  void updateMarkerSelection();
  void updateControls();
  void updateRemainingLabel();
  void writeCommentWithMarker(const ZKBookMarker* marker);
  void readCommentWithMarker(ZKBookMarker* marker) const;
  void textDidChange();
  void selectedColorChanged(const platform::Notification&);

  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);
  void deleteButtonSelected(QObject* sender);

  // The memo cut to `kMemoLength` UTF-16 units, never inside a surrogate pair.
  static QString cutMemo(const QString& text);
  QString textOfRow(qint64 row) const;
  QString pageOfRow(qint64 row) const;
  // The list's 20 x 20 picture of a marker: the square filled with the
  // colour word (0xAARRGGBB), framed in black. Shared by the text-marker list.
  static platform::Image markerIconImageFromColor(quint32 color);

  qint64 numberOfRows(platform::TableView*) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  void selectionDidChange(platform::TableView* table) override;

  ZKMarkerColorView* colorView() const { return colorView_; }
  platform::Button* okButton() const { return okButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  platform::Button* deleteButton() const { return deleteButton_; }
  platform::TextField* remainingLabel() const { return remainingLabel_; }
  platform::TextView* textView() const { return textView_; }
  platform::TableView* tableView() const { return tableView_; }

 private:
  void endWith(qint64 response);

  ZKMarkerWindowControllerDelegate* delegate_ = nullptr;
  ZKBookMarkerList markerList_;
  std::shared_ptr<ZKBookMarker> editingMarker_;
  bool create_ = false;
  bool cutting_ = false;
  platform::Box* colorBox_ = nullptr;
  ZKMarkerColorView* colorView_ = nullptr;
  platform::TextField* memoLabel_ = nullptr;
  platform::TextField* remainingLabel_ = nullptr;
  platform::TextView* textView_ = nullptr;
  platform::TableView* tableView_ = nullptr;
  platform::Button* deleteButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
  platform::NotificationObserver colorObserver_;
};
