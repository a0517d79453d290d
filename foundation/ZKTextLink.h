#pragma once

#include "foundation/ZKTextLabel.h"
#include "platform/ui/View.h"

// A clickable piece of text: grey, darker while pressed, with its own
// target and action. Callers set the label's text and then mark the link's
// constraints for update.
class ZKTextLink : public platform::View {
  Q_OBJECT
 public:
  explicit ZKTextLink(const platform::Rect& frame = {});

  ZKTextLabel* textLabel() const { return textLabel_; }
  bool highlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // The target is not kept alive by the link.
  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  // The constraints the link last installed on itself (View::constraints()
  // lists every constraint it holds).
  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;

  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

  static constexpr double kMargin = 8;

 private:
  bool isInside(const platform::Event& e) const;

  ZKTextLabel* textLabel_ = nullptr;
  bool highlighted_ = false;
  platform::TargetAction targetAction_;
  platform::LayoutConstraintList constraints_;
};
