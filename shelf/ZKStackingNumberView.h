#pragma once

#include "foundation/ZKTextLabel.h"
#include "platform/ui/View.h"

// The round badge with the number of books of a stack. The corner radius is
// fixed by the height it is created with.
class ZKStackingNumberView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKStackingNumberView(const platform::Rect& frame = {});

  qint64 number() const { return number_; }
  void setNumber(qint64 number);
  double scale() const { return scale_; }
  void setScale(double scale);
  const platform::Font& font() const { return label_->font(); }
  void setFont(const platform::Font& font) { label_->setFont(font); }
  ZKTextLabel* label() const { return label_; }

  void setFrame(const platform::Rect& frame) override;
  void layoutSubviews();

 private:
  qint64 number_ = 0;
  double scale_ = 1.0;
  ZKTextLabel* label_ = nullptr;
};
