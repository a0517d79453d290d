#include "imagereader/ZKBookMarkerLayer.h"

#include <initializer_list>

#include "foundation/ZKDrawingHelpers.h"
#include "library/ZKNCondition.h"
#include "platform/graphics/GraphicsContext.h"

namespace {

constexpr uint32_t kOutline = 0xFF999999;

using Outline = std::initializer_list<platform::Point>;

void addOutline(platform::GraphicsContext& c, Outline points) {
  c.beginPath();
  bool first = true;
  for (const platform::Point& p : points) {
    if (first)
      c.moveToPoint(p.x, p.y);
    else
      c.addLineToPoint(p.x, p.y);
    first = false;
  }
  c.closePath();
}

void fillOutline(platform::GraphicsContext& c, uint32_t argb, Outline points) {
  ZKContextSetFillARGB(c, argb);
  addOutline(c, points);
  c.fillPath();
}

void strokeOutline(platform::GraphicsContext& c, Outline points) {
  ZKContextSetStrokeARGB(c, kOutline);
  c.setLineWidth(1);
  addOutline(c, points);
  c.strokePath();
}

}  // namespace

ZKBookMarkerLayer::ZKBookMarkerLayer(quint64 index) : index_(index) {
  setNeedsDisplayOnBoundsChange(true);
}

std::shared_ptr<ZKBookMarkerLayer> ZKBookMarkerLayer::layerWithMarkerLayer(const platform::Layer* other) {
  auto source = dynamic_cast<const ZKBookMarkerLayer*>(other);
  if (!source) return nullptr;
  auto copy = layerWithIndex(source->index_);
  copy->tooltipTag_ = source->tooltipTag_;
  copy->marker_ = source->marker_;
  return copy;
}

platform::ComparisonResult ZKBookMarkerLayer::indexCompare(const ZKBookMarkerLayer& other) const {
  return ZKBookCompareValues(index_, other.index_);
}

platform::ComparisonResult ZKBookMarkerLayer::reverseZCompare(const ZKBookMarkerLayer& other) const {
  return ZKBookCompareValues(other.zPosition(), zPosition());
}

void ZKBookMarkerLayer::drawInContext(platform::GraphicsContext& c) {
  const qint64 colorIndex = marker_ ? qint64(std::min<quint64>(marker_->colorIndex(), 8)) : 0;
  const uint32_t fill = ZKNMarkerFillColorValue(colorIndex);
  const uint32_t strong = ZKNMarkerStrongColorValue(colorIndex);
  const uint32_t body = (fill & 0xFFFFFF) | 0xEE000000;
  const bool light = fill == 0xFFC0C0C0 || fill == 0xFFFFFFFF;
  const platform::Rect b = bounds();
  const double w = b.width(), h = b.height();

  c.saveGState();
  c.translateCTM(b.minX(), b.minY());
  const bool folded = marker_ && !marker_->comment().isEmpty() && zPosition() == 1.0;
  if (!folded) {
    ZKContextSetFillARGB(c, body);
    c.fillRect({0, 0, w, h});
    if (light) {
      ZKContextSetStrokeARGB(c, kOutline);
      c.setLineWidth(1);
      c.strokeRect({0.5, 0.5, w - 1, h - 1});
    }
  } else if (pageDegrees_ == 0) {
    // y runs down from the top edge.
    c.scaleCTM(1, -1);
    c.translateCTM(0, -h);
    const double d = h / 2;
    if (!spreadLeft_) {
      if (light) {
        fillOutline(c, body, {{d, 0}, {0, d}, {0, h}, {w, h}, {w, 0}});
        fillOutline(c, strong, {{d, 0}, {d, d}, {0, d}});
        strokeOutline(c, {{d - 0.5, 0.5},
                          {0.5, d - 0.5},
                          {0.5, h - 0.5},
                          {w - 0.5, h - 0.5},
                          {w - 0.5, 0.5},
                          {d - 0.5, 0.5},
                          {d - 0.5, d - 0.5},
                          {0.5, d - 0.5}});
      } else {
        fillOutline(c, body, {{d, 0}, {d, d}, {0, d}, {0, h}, {w, h}, {w, 0}});
        fillOutline(c, strong, {{d, 0}, {d, d}, {0, d}});
      }
    } else if (light) {
      fillOutline(c, body, {{w - d, 0}, {w, d}, {w, h}, {0, h}, {0, 0}});
      fillOutline(c, strong, {{w - d, 0}, {w - d, d}, {w, d}});
      // The mirror image of the other side's outline.
      strokeOutline(c, {{w - d + 0.5, 0.5},
                        {w - 0.5, d - 0.5},
                        {w - 0.5, h - 0.5},
                        {0.5, h - 0.5},
                        {0.5, 0.5},
                        {w - d + 0.5, 0.5},
                        {w - d + 0.5, d - 0.5},
                        {w - 0.5, d - 0.5}});
    } else {
      fillOutline(c, body, {{w - d, 0}, {w - d, d}, {w, d}, {w, h}, {0, h}, {0, 0}});
      fillOutline(c, strong, {{w - d, 0}, {w - d, d}, {w, d}});
    }
  } else if (pageDegrees_ == 90 || pageDegrees_ == 270) {
    const double d = w / 2;
    if (pageDegrees_ == 90 && spreadLeft_) {
      fillOutline(c, body, {{d, 0}, {d, d}, {w, d}, {w, h}, {0, h}, {0, 0}});
      fillOutline(c, strong, {{d, 0}, {d, d}, {w, d}});
    } else if (pageDegrees_ == 90 || spreadLeft_) {
      fillOutline(c, body, {{d, h}, {d, h - d}, {0, h - d}, {0, 0}, {w, 0}, {w, h}});
      fillOutline(c, strong, {{d, h}, {d, h - d}, {0, h - d}});
    } else {
      fillOutline(c, body, {{d, 0}, {d, d}, {0, d}, {0, h}, {w, h}, {w, 0}});
      fillOutline(c, strong, {{d, 0}, {d, d}, {0, d}});
    }
  }
  c.restoreGState();
}
