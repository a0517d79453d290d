#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/core/IndexPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// A row of equally wide text segments with one selected segment, drawn with
// gradients and rounded outer corners. Choosing another segment with the
// mouse sends the action; setting the selection sends nothing.
class ZKBookSegmentedControl : public platform::View {
  Q_OBJECT
 public:
  explicit ZKBookSegmentedControl(const platform::Rect& frame = {});

  qint64 numberOfSegments() const { return qint64(attributes_.size()); }
  // Adds empty segments or drops the last ones.
  void setNumberOfSegments(qint64 count);
  // A segment outside the count is ignored; a null text, font or colour
  // removes the attribute.
  void setText(const QString& text, qint64 segment);
  void setFont(const std::optional<platform::Font>& font, qint64 segment);
  void setTextColor(const std::optional<platform::Color>& color, qint64 segment);
  QString textAtSegment(qint64 segment) const;
  // The stored font, else the system font of 12 points.
  platform::Font fontAtSegment(qint64 segment) const;
  // Grey while disabled; else the stored colour; else white for the
  // highlighted segment and black for the others.
  platform::Color textColorAtSegment(qint64 segment) const;
  platform::TextAttributes textAttributesAtSegment(qint64 segment) const;

  qint64 selectedSegment() const { return selectedSegment_; }
  void setSelectedSegment(qint64 segment);
  // The segment pressed now, or platform::NotFound.
  qint64 mouseSegment() const { return mouseSegment_; }
  void setMouseSegment(qint64 segment);
  bool isDisabled() const { return disabled_; }
  void setDisabled(bool disabled);

  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  // Equal widths rounded to whole points; the last segment takes the rest.
  platform::Rect rectAtSegment(qint64 segment) const;
  void drawCellInRect(platform::GraphicsContext& context, const platform::Rect& rect, qint64 segment) const;
  void drawTextInRect(platform::GraphicsContext& context, const platform::Rect& rect, qint64 segment) const;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseMoved(const platform::Event& e) override { mouseDragged(e); }
  void mouseUp(const platform::Event& e) override;

 private:
  struct Attributes {
    QString text;
    std::optional<platform::Font> font;
    std::optional<platform::Color> textColor;
  };
  qint64 highlightedSegment() const;
  qint64 segmentAtPoint(platform::Point p) const;
  void redisplaySegment(qint64 segment);

  std::vector<Attributes> attributes_;
  qint64 selectedSegment_ = 0;
  qint64 mouseSegment_ = platform::NotFound;
  bool disabled_ = false;
  platform::TargetAction targetAction_;
};
