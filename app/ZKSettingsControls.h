#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Control.h"

namespace platform {
class Button;
class ScrollView;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class TextField;
class TextView;
class View;
}  // namespace platform

// The control kinds the preferences window and its sheets are built from.
namespace ZKSettingsControls {

// Autoresizing bits.
inline constexpr uint64_t kMinX = 1, kWidth = 2, kMaxX = 4, kMinY = 8, kHeight = 16, kMaxY = 32;
// Keeps the distance to the page's top and left edges.
inline constexpr uint64_t kTopLeft = kMaxX | kMinY;

// The localized text of `key` in `table` (the default table when null); the
// key itself when there is none.
QString text(const QString& key, const QString& table = QString());
inline QString text(const char* key) { return text(QString::fromUtf8(key)); }

std::unique_ptr<platform::TextField> label(const platform::Rect& frame, const QString& text, double fontSize = 13,
                                           bool rightAligned = false, bool bold = false);
// A file path that fits its frame: cut in the middle, whole in the tool tip.
std::unique_ptr<platform::TextField> pathLabel(const platform::Rect& frame, const QString& path, double fontSize);
// Text that wraps inside the frame's width, over the page's background.
std::unique_ptr<platform::TextView> wrappingLabel(const platform::Rect& frame, const QString& text,
                                                  double fontSize = 13);
std::unique_ptr<platform::Button> checkBox(const platform::Rect& frame, const QString& title,
                                           platform::Responder* target, const char* action);
std::unique_ptr<platform::Button> pushButton(const platform::Rect& frame, const QString& title,
                                             platform::Responder* target, const char* action);
// A sheet's Cancel (Escape, "cancelButtonSelected:") and OK (Return,
// "okButtonSelected:") buttons, added to `content` with `mask`.
std::pair<platform::Button*, platform::Button*> addCancelAndOK(platform::View* content, platform::Responder* target,
                                                              const platform::Rect& cancel, const platform::Rect& ok,
                                                              uint64_t mask);
// One file of the given extensions from a modal open panel; null when
// none was chosen.
QString chooseFile(const QStringList& types);
// 477 wide and 1 high at x 20, light grey.
std::unique_ptr<platform::View> separator(double y);
std::unique_ptr<platform::TextField> numberField(const platform::Rect& frame);
// A bezelled white list with one "Item" column 8 points narrower than it.
std::unique_ptr<platform::ScrollView> list(const platform::Rect& frame, platform::TableView** table,
                                           platform::TableViewDataSource* dataSource,
                                           platform::TableViewDelegate* delegate, double rowHeight);

}  // namespace ZKSettingsControls

// Radio buttons in rows and columns with one selection; a click selects
// its cell and sends the matrix's action.
class ZKRadioMatrix : public platform::Control {
  Q_OBJECT
 public:
  ZKRadioMatrix(const platform::Rect& frame, qint64 rows, qint64 columns, platform::Size cellSize,
                platform::Size spacing);

  qint64 numberOfRows() const { return rows_; }
  qint64 numberOfColumns() const { return columns_; }
  // Row-major.
  platform::Button* cellAt(qint64 row, qint64 column) const;
  qint64 selectedRow() const { return selected_ < 0 ? -1 : selected_ / columns_; }
  qint64 selectedColumn() const { return selected_ < 0 ? -1 : selected_ % columns_; }
  void selectCellAtRow(qint64 row, qint64 column);
  // As the user's click on that cell.
  void clickCellAtRow(qint64 row, qint64 column);
  void setEnabled(bool enabled) override;

 private:
  qint64 rows_, columns_;
  qint64 selected_ = -1;
  std::vector<platform::Button*> cells_;
};
