// Draws canvas scripts into a platform graphics context: the page context
// of a render target, whose transform makes user space y-down.
#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "renderer/host/CanvasScript.h"

class CanvasGraphics : public CanvasDrawing {
 public:
  explicit CanvasGraphics(platform::GraphicsContext& context) : context_(context) {}

  void save() override;
  void restore() override;
  void beginPath() override;
  void closePath() override;
  void moveTo(double x, double y) override;
  void lineTo(double x, double y) override;
  void arc(double x, double y, double radius, double start, double end, bool clockwise) override;
  void setLineWidth(double width) override;
  void setStrokeColor(double r, double g, double b, double a) override;
  void setFillColor(double r, double g, double b, double a) override;
  void stroke() override;
  void fill() override;
  void clip() override;
  void fillRect(double x, double y, double width, double height) override;

 private:
  platform::GraphicsContext& context_;
};
