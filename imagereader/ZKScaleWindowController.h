#pragma once

#include "imagereader/ZKNumberSheet.h"

// The sheet in which the reader types a zoom in per cent, accepted between
// minScale (10 unless set) and 200. Out of range, the field shows the bound
// and the sheet stays open; OK on an accepted value ends it with 1, Cancel
// with 0.
class ZKScaleWindowController : public ZKNumberSheet {
 public:
  ZKScaleWindowController();
  ~ZKScaleWindowController() override;

  double scale() const { return scale_; }
  // Shown truncated to a whole number.
  void setScale(double scale);
  double minScale() const { return minScale_; }
  void setMinScale(double scale);
  static constexpr double maxScale() { return 200; }

  void okButtonSelected(QObject* sender = nullptr) override;

 protected:
  // The system beep for a refused value.
  virtual void beep();

 private:
  void updateRange();

  double scale_ = 0;
  double minScale_ = 10;
};
