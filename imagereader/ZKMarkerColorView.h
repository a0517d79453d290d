/*
 * Declares a row of colour cells with a single selection. The owner sets a target and a double
 * action, and follows the selection through the notification, reading selectedIndex when it
 * arrives.
 */
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// Posted for each real change of the index, including a change to NotFound; setting the same index
// again posts nothing.
inline const QString ZKMarkerViewSelectedColorChangedNotification =
    QStringLiteral("marker view selected color changed notification");

// The marker sheet's row of eight colour cells, 48 points each. Arrow keys
// move the selection round the row; a double click sends the double action.
class ZKMarkerColorView : public platform::View {
 public:
  static constexpr quint64 NotFound = quint64(INT64_MAX);
  static constexpr double kCell = 48;

  // The default frame fits the row exactly, 384 by 48 points.
  explicit ZKMarkerColorView(const platform::Rect& frame = {0, 0, 8 * kCell, kCell});

  quint64 numberOfColors() const { return colors_.size(); }
  std::optional<platform::Color> colorAtIndex(quint64 index) const;
  platform::Rect cellRectAtIndex(quint64 index) const;
  quint64 selectedIndex() const { return selectedIndex_; }
  // The index is not range-checked: one past the last cell is stored and highlights nothing, and
  // NotFound clears the selection.
  void setSelectedIndex(quint64 index);
  bool isDisabled() const { return disabled_; }
  void setDisabled(bool disabled);
  void setTarget(platform::Responder* target) { target_ = target; }
  void setDoubleAction(std::optional<platform::Selector> action) { doubleAction_ = std::move(action); }

  bool acceptsFirstResponder() const override { return true; }
  void mouseDown(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void keyDown(const platform::Event& e) override;
  void moveLeft(QObject* sender);
  void moveRight(QObject* sender);
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  void setNeedsDisplayCell(quint64 index);

  std::vector<platform::Color> colors_;
  quint64 selectedIndex_ = NotFound;
  bool disabled_ = false;
  // True from a press on a cell until the button is released.
  bool hit_ = false;
  platform::ResponderRef target_;
  // Sent only when the target responds to it.
  std::optional<platform::Selector> doubleAction_;
};
