// A drawing backend that writes each operation as one line of text, for
// looking at what a script draws without pixels. Plain C++.
#pragma once

#include <charconv>
#include <string>

#include "renderer/host/CanvasScript.h"

class CanvasRecording : public CanvasDrawing {
 public:
  // One line per operation: its name and its numbers (shortest form).
  std::string log;

  void save() override { op("save"); }
  void restore() override { op("restore"); }
  void beginPath() override { op("beginPath"); }
  void closePath() override { op("closePath"); }
  void moveTo(double x, double y) override { op("moveTo", {x, y}); }
  void lineTo(double x, double y) override { op("lineTo", {x, y}); }
  void arc(double x, double y, double radius, double start, double end, bool clockwise) override {
    op(clockwise ? "arc cw" : "arc", {x, y, radius, start, end});
  }
  void setLineWidth(double width) override { op("lineWidth", {width}); }
  void setStrokeColor(double r, double g, double b, double a) override { op("stroke colour", {r, g, b, a}); }
  void setFillColor(double r, double g, double b, double a) override { op("fill colour", {r, g, b, a}); }
  void stroke() override { op("stroke"); }
  void fill() override { op("fill"); }
  void clip() override { op("clip"); }
  void fillRect(double x, double y, double width, double height) override {
    op("fillRect", {x, y, width, height});
  }

 private:
  void op(const char* name, std::initializer_list<double> numbers = {}) {
    log += name;
    for (double v : numbers) {
      char buffer[32];
      auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v));
      log += ' ';
      log.append(buffer, r.ptr);
    }
    log += '\n';
  }
};
