#pragma once

#include "foundation/ZKTextLabel.h"
#include "platform/ui/View.h"

// A one-line label that, when its text is wider than the view, alternates
// between showing the text truncated for 3 seconds and scrolling the whole
// text out to the left at 40 points per second. The scrolling is a layer
// animation of a moving copy of the label; there is no timer. Clicks pass
// through to the views beneath.
class ZKScrollLabel : public platform::View {
  Q_OBJECT
 public:
  explicit ZKScrollLabel(const platform::Rect& frame = {});
  ~ZKScrollLabel() override;

  // The resting label, as large as the view, truncating at the tail.
  ZKTextLabel* label() const { return label_; }
  // The moving copy; exists only while scrolling.
  ZKTextLabel* presentationLabel() const { return presentationLabel_; }

  bool scrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // The text is wider than the view (equal widths do not scroll).
  bool scrollable() const;
  bool scrolling() const { return presentationLabel_ != nullptr; }
  // Starts or stops without asking scrollable or scrollEnabled; update does.
  void setScrolling(bool scrolling);
  bool highlighted() const { return label_->isHighlighted(); }
  void setHighlighted(bool highlighted);

  platform::Font font() const { return label_->font(); }
  void setFont(const platform::Font& font);
  QString text() const;
  void setText(const QString& text);
  platform::Color textColor() const { return label_->textColor(); }
  void setTextColor(const platform::Color& color);
  platform::TextAlignment alignment() const { return label_->alignment(); }
  void setAlignment(platform::TextAlignment alignment);

  void setFrame(const platform::Rect& frame) override;
  // Fits the resting label to the view and starts, restarts or stops the
  // scrolling as the text and scrollEnabled say.
  void update();
  void updateConstraints() override;
  platform::View* hitTest(platform::Point point) override;

  // Seconds of one cycle for a moving text `width` wide: the pause, then the
  // movement until the text has left the view.
  static double cycleDuration(double width) { return width / kSpeed + kPause; }
  static constexpr double kSpeed = 40;
  static constexpr double kPause = 3;
  static inline const QString kAnimationKey = QStringLiteral("scrolling");

 private:
  double textWidth() const;
  void startScroll();
  void stopScroll();
  void removePresentationLabel();

  ZKTextLabel* label_ = nullptr;
  ZKTextLabel* presentationLabel_ = nullptr;
  bool scrollEnabled_ = true;
};
