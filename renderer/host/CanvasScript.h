// The canvas script interpreter: reads a drawing script line by line and
// draws it through a small drawing interface. Plain C++, so that the
// statement reader builds without Qt.
#pragma once

#include <cstdint>

// What a script can draw with. Colour components are 0..1; angles are
// radians; an arc runs from start to end, the platform's clockwise flag
// giving the direction.
class CanvasDrawing {
 public:
  virtual ~CanvasDrawing() = default;
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void beginPath() = 0;
  virtual void closePath() = 0;
  virtual void moveTo(double x, double y) = 0;
  virtual void lineTo(double x, double y) = 0;
  virtual void arc(double x, double y, double radius, double start, double end, bool clockwise) = 0;
  virtual void setLineWidth(double width) = 0;
  virtual void setStrokeColor(double r, double g, double b, double a) = 0;
  virtual void setFillColor(double r, double g, double b, double a) = 0;
  virtual void stroke() = 0;
  virtual void fill() = 0;
  virtual void clip() = 0;
  virtual void fillRect(double x, double y, double width, double height) = 0;
};

// Draws the script, which is split in place (its line feeds are overwritten).
// 0 when every line was understood; -255 at the first line that was not
// (the lines before it are drawn) or for a missing script.
int32_t zk_canvas_script_run(char* script, CanvasDrawing& out);
