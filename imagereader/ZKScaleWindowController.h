#pragma once

#include "imagereader/ZKNumberSheet.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

// The sheet in which the reader types a zoom in per cent, accepted between
// minScale (10 unless set) and 200. Out of range, the field shows the bound
// and the sheet stays open; OK on an accepted value ends it with 1, Cancel
// with 0.
class ZKScaleWindowController : public platform::WindowController {
 public:
  ZKScaleWindowController();
  ~ZKScaleWindowController() override;

  double scale() const { return scale_; }
  // Shown truncated to a whole number.
  void setScale(double scale);
  double minScale() const { return minScale_; }
  void setMinScale(double scale);
  static constexpr double maxScale() { return 200; }

  void okButtonSelected(QObject* sender = nullptr);
  void cancelButtonSelected(QObject* sender = nullptr);

  platform::TextField* field() const { return sheet_.field; }
  platform::TextField* label() const { return sheet_.label; }
  platform::TextField* numberOfPagesLabel() const { return sheet_.rangeLabel; }
  platform::Button* okButton() const { return sheet_.okButton; }
  platform::Button* cancelButton() const { return sheet_.cancelButton; }

 protected:
  // The system beep for a refused value.
  virtual void beep();

 private:
  void end(qint64 code);
  void updateRange();

  double scale_ = 0;
  double minScale_ = 10;
  ZKNumberSheet sheet_;
};
