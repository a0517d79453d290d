#pragma once

#include <QString>

#include "foundation/ZKTextLabel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ViewController.h"

// The contents of the progress window: a spinning indicator above one
// centred line of text. Its view asks it to rebuild its constraints in
// every constraint pass.
class ZKProgressIndicatorViewController : public platform::ViewController {
 public:
  explicit ZKProgressIndicatorViewController(const QString& text = QString());
  ~ZKProgressIndicatorViewController() override;

  platform::ProgressIndicator* progressIndicator() const { return progressIndicator_; }
  ZKTextLabel* textLabel() const { return textLabel_; }
  const QString& text() const { return text_; }
  // Shown at once when the view is loaded.
  void setText(const QString& text);
  // The constraints the controller last added to its view.
  const platform::LayoutConstraintList& constraints() const { return constraints_; }

  void loadView() override;
  void updateViewConstraints() override;

  static constexpr double kWidth = 240;
  static constexpr double kHeight = 92;
  static constexpr double kIndicatorSize = 24;
  static constexpr double kSpacing = 8;

 private:
  platform::ProgressIndicator* progressIndicator_ = nullptr;
  ZKTextLabel* textLabel_ = nullptr;
  QString text_;
  platform::LayoutConstraintList constraints_;
};
