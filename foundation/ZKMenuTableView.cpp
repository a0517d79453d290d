#include "foundation/ZKMenuTableView.h"

#include <cmath>

#include "foundation/ZKNUtilityAdditions.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"

using namespace platform;

ZKMenuTableView::ZKMenuTableView(const Rect& frame) : View(frame) {
  setFlipped(true);
  area_ = std::make_shared<TrackingArea>(bounds(),
                                         TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::MouseMoved |
                                             TrackingAreaOption::ActiveAlways | TrackingAreaOption::InVisibleRect,
                                         this);
  addTrackingArea(area_);
}

ZKMenuTableView::~ZKMenuTableView() = default;

qint64 ZKMenuTableView::numberOfSections() {
  return dataSource_ ? dataSource_->numberOfSectionsInMenuTableView(this) : 0;
}

qint64 ZKMenuTableView::numberOfRowsAtSection(qint64 section) {
  return dataSource_ ? dataSource_->menuTableViewNumberOfRowsAtSection(this, section) : 0;
}

QString ZKMenuTableView::itemText(qint64 row, qint64 section) {
  return dataSource_ ? dataSource_->menuTableViewItemText(this, row, section) : QString();
}

bool ZKMenuTableView::isItemEnabled(qint64 row, qint64 section) {
  return dataSource_ && dataSource_->menuTableViewIsItemEnabled(this, row, section);
}

bool ZKMenuTableView::isItemOn(qint64 row, qint64 section) {
  return dataSource_ && dataSource_->menuTableViewIsItemOn(this, row, section);
}

Rect ZKMenuTableView::itemRect(qint64 row, qint64 section) {
  double y = 0;
  for (qint64 i = 0; i < section; ++i) y += double(numberOfRowsAtSection(i)) * rowHeight_;
  const Rect b = bounds();
  return {b.origin.x, y + double(row) * rowHeight_, b.size.width, rowHeight_};
}

void ZKMenuTableView::setNeedsDisplayAtRow(qint64 row, qint64 section) {
  if (row < 0 || section < 0) return;
  setNeedsDisplayInRect(itemRect(row, section));
}

Color ZKMenuTableView::highlightColor() {
  return Color::calibratedRGB(double(7.0f / 255.0f), double(80.0f / 255.0f), double(207.0f / 255.0f), 1.0);
}

void ZKMenuTableView::drawRect(const Rect& dirtyRect, GraphicsContext& context) {
  View::drawRect(dirtyRect, context);
  context.setFillColor(Color::white(1));
  context.fillRect(bounds());
  const qint64 sections = numberOfSections();
  for (qint64 s = 0; s < sections; ++s) {
    const qint64 rows = numberOfRowsAtSection(s);
    for (qint64 r = 0; r < rows; ++r) {
      const Rect rect = itemRect(r, s);
      if (!rect.intersects(dirtyRect)) continue;
      const bool highlighted = r == selectedRow_ && s == selectedSection_;
      context.setFillColor(Color::white(1));
      context.fillRect(rect);
      if (highlighted) {
        context.setFillColor(highlightColor());
        context.fillRect(rect);
      }
      const bool enabled = isItemEnabled(r, s);
      TextAttributes attributes;
      attributes.font = Font::systemFont(14);
      attributes.foregroundColor = !enabled ? Color::gray() : highlighted ? Color::white(1) : Color::black();
      attributes.paragraphStyle.lineBreakMode = LineBreakMode::TruncatingTail;
      // Half differences are rounded in single precision, halves away from zero.
      auto top = [&](double h) { return rect.origin.y + double(std::roundf(float((rect.size.height - h) * 0.5))); };
      if (isItemOn(r, s)) {
        const QString mark = ZKLocalizedString(QStringLiteral("Checkmark"));
        const Size size = sizeWithAttributes(mark, attributes);
        drawText(context, mark, Rect{10, top(size.height), size.width, size.height}, attributes);
      }
      const QString text = itemText(r, s);
      if (!text.isNull()) {
        const double h = sizeWithAttributes(text, attributes).height;
        drawText(context, text, Rect{30, top(h), rect.size.width - 40, h}, attributes);
      } else {
        const double m = rect.origin.y + rect.size.height * 0.5 + 0.5;
        context.setStrokeColor(Color::lightGray());
        context.strokeLineSegments({{rect.origin.x, m}, {rect.origin.x + rect.size.width, m}});
      }
    }
  }
}

void ZKMenuTableView::mouseMoved(const Event& e) {
  Cursor::arrowCursor().set();
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const qint64 sections = numberOfSections();
  for (qint64 s = 0; s < sections; ++s) {
    const qint64 rows = numberOfRowsAtSection(s);
    for (qint64 r = 0; r < rows; ++r) {
      const Rect rect = itemRect(r, s);
      // Left and top edges inside: a point on a border belongs to the lower row.
      if (!(p.x >= rect.minX() && p.x < rect.maxX() && p.y >= rect.minY() && p.y < rect.maxY())) continue;
      if (r == selectedRow_ && s == selectedSection_) return;
      setNeedsDisplayAtRow(selectedRow_, selectedSection_);
      if (isItemEnabled(r, s)) {
        selectedRow_ = r;
        selectedSection_ = s;
        setNeedsDisplayAtRow(r, s);
      } else {
        selectedRow_ = selectedSection_ = -1;
      }
      return;
    }
  }
}

void ZKMenuTableView::mouseUp(const Event&) {
  // What is picked is the row highlighted now, wherever the button goes up.
  if (selectedRow_ >= 0 && selectedSection_ >= 0 && delegate_)
    delegate_->menuTableViewItemDidSelect(this, selectedRow_, selectedSection_);
}
