/*
 * Draws the colour cells and keeps one selected index. Clicks and arrow keys both go through
 * setSelectedIndex, which marks the old and new cells for redrawing and then notifies observers.
 * Disabling the view blocks the mouse and the arrow moves and dims the cells, but setSelectedIndex
 * still works from code.
 */
#include "imagereader/ZKMarkerColorView.h"

#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNCondition.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Color;
using platform::Rect;

ZKMarkerColorView::ZKMarkerColorView(const Rect& frame) : platform::View(frame) {
  for (qint64 i = 0; i < 8; ++i) colors_.push_back(ZKNColorAdditions::colorWithARGB(ZKNMarkerFillColorValue(i)));
  // Registered by name so that interpretKeyEvents can reach the arrow moves.
  registerAction("moveLeft:", &ZKMarkerColorView::moveLeft);
  registerAction("moveRight:", &ZKMarkerColorView::moveRight);
}

std::optional<Color> ZKMarkerColorView::colorAtIndex(quint64 index) const {
  // NotFound is past the end too, so no selection gives no colour.
  if (index >= colors_.size()) return std::nullopt;
  return colors_[index];
}

Rect ZKMarkerColorView::cellRectAtIndex(quint64 index) const { return Rect{double(index) * kCell, 0, kCell, kCell}; }

void ZKMarkerColorView::setNeedsDisplayCell(quint64 index) {
  // The first selection passes NotFound here as the old index, which has no cell to redraw.
  if (index < colors_.size()) setNeedsDisplayInRect(cellRectAtIndex(index));
}

void ZKMarkerColorView::setSelectedIndex(quint64 index) {
  if (index == selectedIndex_) return;
  setNeedsDisplayCell(selectedIndex_);
  setNeedsDisplayCell(index);
  // Stored before posting, so an observer that asks for the index gets the new one.
  selectedIndex_ = index;
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKMarkerViewSelectedColorChangedNotification,
                                                                     this, {});
}

void ZKMarkerColorView::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  setNeedsDisplay(true);
}

void ZKMarkerColorView::mouseDown(const platform::Event& e) {
  if (disabled_) return;
  // A click beside the cells must not count as a hit, or a double click there would send the
  // action.
  hit_ = false;
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  for (quint64 i = 0; i < colors_.size(); ++i) {
    if (cellRectAtIndex(i).containsPoint(p)) {
      setSelectedIndex(i);
      hit_ = true;
      break;
    }
  }
  // The cell is selected by now, so the receiver of the double action finds the clicked colour
  // selected.
  if (e.clickCount() > 1 && hit_ && target_ && doubleAction_ && target_.get()->respondsToSelector(*doubleAction_))
    platform::sendAction(doubleAction_, target_.get(), this);
}

void ZKMarkerColorView::mouseUp(const platform::Event&) { hit_ = false; }

void ZKMarkerColorView::keyDown(const platform::Event& e) {
  const QString chars = e.characters();
  // Enter, Return and Escape belong to the sheet's buttons. The whole
  // character counts: the right arrow's 0xF703 ends in 3 like Enter.
  const int c = chars.isEmpty() ? -1 : chars.at(0).unicode();
  if (c == 3 || c == 13 || c == 27) {
    if (platform::Responder* next = nextResponder()) next->keyDown(e);
    return;
  }
  interpretKeyEvents({e});
}

void ZKMarkerColorView::moveLeft(QObject*) {
  if (disabled_) return;
  // With nothing selected either arrow starts at the first cell. Subtracting from NotFound would
  // store an index that names no cell.
  if (selectedIndex_ == NotFound) setSelectedIndex(0);
  else if (selectedIndex_ == 0) setSelectedIndex(numberOfColors() - 1);
  else setSelectedIndex(selectedIndex_ - 1);
}

void ZKMarkerColorView::moveRight(QObject*) {
  if (disabled_) return;
  // Wraps at the end: from 7, (7 + 1) % 8 is 0.
  if (selectedIndex_ == NotFound) setSelectedIndex(0);
  else setSelectedIndex((selectedIndex_ + 1) % numberOfColors());
}

void ZKMarkerColorView::drawRect(const Rect& dirtyRect, platform::GraphicsContext& context) {
  for (quint64 i = 0; i < colors_.size(); ++i) {
    const Rect cell = cellRectAtIndex(i);
    if (!cell.intersects(dirtyRect)) continue;
    if (i == selectedIndex_) {
      context.setFillColor(Color::selectedControlColor());
      context.fillRect(cell);
    }
    // Leaves a swatch of 36 points in the 48-point cell, so the selection colour shows as a
    // 6-point border.
    const Rect inner = cell.inset(6, 6);
    // This coat keeps the selection colour from showing through a translucent marker colour.
    context.setFillColor(disabled_ ? Color::white(0.5) : Color::white(1));
    context.fillRect(inner);
    // Scales the colour's own alpha, so 0.5 becomes 0.2 when disabled.
    context.setFillColor(disabled_ ? colors_[i].withAlpha(0.4 * colors_[i].alpha) : colors_[i]);
    context.fillRect(inner);
    context.setStrokeColor(disabled_ ? Color::white(0.5) : Color::white(0));
    // The half-point inset keeps the one-point line wholly inside the swatch.
    context.strokeRectWithWidth(inner.inset(0.5, 0.5), 1);
  }
}
