#pragma once

#include <QPainter>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"

namespace platform {

// A drawing context with Core Graphics semantics: user space has its origin at
// the bottom left and y up, unless made flipped. Either draws into a painter
// owned by someone else (a view's paint event) or, through the bitmap
// context, into its own image.
class GraphicsContext {
public:
  // Draws through an active painter onto a surface `height` units high. With
  // flipped false user space is y-up (origin bottom-left).
  GraphicsContext(QPainter& painter, double height, bool flipped = false);
  virtual ~GraphicsContext() = default;

  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  void saveGState();
  void restoreGState();
  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);

  void setFillColor(const Color& c);
  void fillRect(const Rect& r);

  QPainter& painter() { return *painter_; }

protected:
  GraphicsContext() = default;
  void attach(QPainter& painter, double height, bool flipped);

  QPainter* painter_ = nullptr;
  Color fill_ = Color::black();
};

}  // namespace platform
