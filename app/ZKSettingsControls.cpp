#include "app/ZKSettingsControls.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/graphics/Text.h"

using platform::Color;
using platform::Rect;

namespace ZKSettingsControls {

QString text(const QString& key, const QString& table) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), table);
}

std::unique_ptr<platform::TextField> pathLabel(const Rect& frame, const QString& path, double fontSize) {
  auto field = label(frame, path, fontSize);
  field->setToolTip(path);
  // A long path keeps its start and its end, with an ellipsis between.
  const platform::TextMeasurer& m = platform::TextMeasurer::current();
  const platform::Font& font = field->font();
  const double room = frame.width() - 4;
  if (m.width(path, font) > room) {
    qsizetype keep = path.size();
    QString shown;
    do {
      --keep;
      const qsizetype head = keep / 2, tail = keep - head;
      shown = path.left(head) + QChar(0x2026) + path.right(tail);
    } while (keep > 0 && m.width(shown, font) > room);
    field->setStringValue(shown);
  }
  return field;
}

std::unique_ptr<platform::TextView> wrappingLabel(const Rect& frame, const QString& string, double fontSize) {
  auto view = std::make_unique<platform::TextView>(frame);
  view->setEditable(false);
  view->setSelectable(false);
  view->setDrawsBackground(false);
  view->setFont(platform::Font::systemFont(fontSize));
  view->setString(string);
  view->setAutoresizingMask(kTopLeft);
  return view;
}

std::unique_ptr<platform::TextField> label(const Rect& frame, const QString& string, double fontSize,
                                           bool rightAligned, bool bold) {
  auto field = std::make_unique<platform::TextField>(frame);
  field->setDrawsBackground(false);
  field->setBordered(false);
  field->setBezeled(false);
  field->setEditable(false);
  field->setSelectable(false);
  field->setFont(bold ? platform::Font::boldSystemFont(fontSize) : platform::Font::systemFont(fontSize));
  field->setTextColor(Color::black());
  field->setAlignment(rightAligned ? platform::TextAlignment::Right : platform::TextAlignment::Left);
  field->setStringValue(string);
  field->setAutoresizingMask(kTopLeft);
  return field;
}

std::unique_ptr<platform::Button> checkBox(const Rect& frame, const QString& title, platform::Responder* target,
                                           const char* action) {
  auto button = std::make_unique<platform::Button>(frame, platform::ButtonType::Switch);
  button->setTitle(title);
  button->setTarget(target);
  if (action) button->setAction(platform::Selector(action));
  button->setAutoresizingMask(kTopLeft);
  return button;
}

std::unique_ptr<platform::Button> pushButton(const Rect& frame, const QString& title, platform::Responder* target,
                                             const char* action) {
  auto button = std::make_unique<platform::Button>(frame, platform::ButtonType::MomentaryPushIn);
  button->setTitle(title);
  button->setTarget(target);
  if (action) button->setAction(platform::Selector(action));
  button->setAutoresizingMask(kMinX | kMinY);
  return button;
}

std::pair<platform::Button*, platform::Button*> addCancelAndOK(platform::View* content, platform::Responder* target,
                                                              const Rect& cancelFrame, const Rect& okFrame,
                                                              uint64_t mask) {
  auto cancel = pushButton(cancelFrame, text("Cancel"), target, "cancelButtonSelected:");
  cancel->setKeyEquivalent(QStringLiteral("\x1b"));
  cancel->setAutoresizingMask(mask);
  auto ok = pushButton(okFrame, text("OK"), target, "okButtonSelected:");
  ok->setKeyEquivalent(QStringLiteral("\r"));
  ok->setAutoresizingMask(mask);
  return {content->addSubview(std::move(cancel)), content->addSubview(std::move(ok))};
}

QString chooseFile(const QStringList& types) {
  platform::OpenPanel panel;
  panel.setCanChooseFiles(true);
  panel.setCanChooseDirectories(false);
  panel.setAllowsMultipleSelection(false);
  panel.setAllowedFileTypes(types);
  if (panel.runModal() != platform::OpenPanel::ModalResponseOK) return QString();
  return panel.URL();
}

std::unique_ptr<platform::View> separator(double y) {
  auto view = std::make_unique<platform::View>(Rect{20, y, 477, 1});
  view->setWantsLayer(true);
  view->layer()->setBackgroundColor(Color::lightGray());
  view->setAutoresizingMask(kWidth | kMinY);
  return view;
}

std::unique_ptr<platform::TextField> numberField(const Rect& frame) {
  auto field = std::make_unique<platform::TextField>(frame);
  field->setEditable(true);
  field->setSelectable(true);
  field->setFont(platform::Font::systemFont(13));
  field->setTextColor(Color::black());
  field->setAlignment(platform::TextAlignment::Right);
  field->setAutoresizingMask(kWidth | kMinY);
  return field;
}

std::unique_ptr<platform::ScrollView> list(const Rect& frame, platform::TableView** tableOut,
                                           platform::TableViewDataSource* dataSource,
                                           platform::TableViewDelegate* delegate, double rowHeight) {
  auto scroll = std::make_unique<platform::ScrollView>(frame);
  scroll->setWantsLayer(true);
  scroll->layer()->setBackgroundColor(Color::white());
  scroll->layer()->setBorderColor(Color::gray());
  scroll->layer()->setBorderWidth(1);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  scroll->setAutoresizingMask(kWidth | kMinY);
  auto table = std::make_unique<platform::TableView>(scroll->bounds());
  table->setAutoresizingMask(kWidth);
  table->setColumnAutoresizingStyle(5);
  table->setRowHeight(rowHeight);
  auto column = std::make_shared<platform::TableColumn>(QStringLiteral("Item"));
  column->setWidth(frame.width() - 8);
  table->addTableColumn(std::move(column));
  table->setDataSource(dataSource);
  table->setDelegate(delegate);
  *tableOut = table.get();
  scroll->setDocumentView(std::move(table));
  return scroll;
}

}  // namespace ZKSettingsControls

ZKRadioMatrix::ZKRadioMatrix(const Rect& frame, qint64 rows, qint64 columns, platform::Size cellSize,
                             platform::Size spacing)
    : platform::Control(frame), rows_(rows), columns_(columns) {
  setAutoresizingMask(ZKSettingsControls::kTopLeft);
  for (qint64 r = 0; r < rows; ++r) {
    for (qint64 c = 0; c < columns; ++c) {
      // Row 0 at the top, as the platform's matrices draw it.
      const double y = frame.height() - double(r + 1) * cellSize.height - double(r) * spacing.height;
      auto cell = std::make_unique<platform::Button>(
          Rect{double(c) * (cellSize.width + spacing.width), y, cellSize.width, cellSize.height},
          platform::ButtonType::Radio);
      cell->setTag(r * columns + c);
      cell->setActionHandler([this, r, c](platform::Control*) { clickCellAtRow(r, c); });
      cells_.push_back(addSubview(std::move(cell)));
    }
  }
}

platform::Button* ZKRadioMatrix::cellAt(qint64 row, qint64 column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return cells_[size_t(row * columns_ + column)];
}

void ZKRadioMatrix::selectCellAtRow(qint64 row, qint64 column) {
  if (!cellAt(row, column)) return;
  selected_ = row * columns_ + column;
  for (size_t i = 0; i < cells_.size(); ++i)
    cells_[i]->setState(qint64(i) == selected_ ? platform::ControlState::On : platform::ControlState::Off);
}

void ZKRadioMatrix::clickCellAtRow(qint64 row, qint64 column) {
  if (!isEnabled() || !cellAt(row, column)) return;
  selectCellAtRow(row, column);
  sendAction();
}

void ZKRadioMatrix::setEnabled(bool enabled) {
  platform::Control::setEnabled(enabled);
  for (platform::Button* cell : cells_) cell->setEnabled(enabled);
}
