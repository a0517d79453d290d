#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// A strip of buttons, 8 points apart and centred vertically, lined up from
// the left edge (alignment 0) or the right edge (1), with an optional
// one-point line along the bottom. A button keeps the size its frame has when
// the bar builds its constraints.
class ZKTopbar : public platform::View {
  Q_OBJECT
 public:
  explicit ZKTopbar(const platform::Rect& frame = {});

  bool lowerlineVisible() const { return lowerlineVisible_; }
  void setLowerlineVisible(bool visible);
  void updateLowerlineVisible();
  quint64 alignment() const { return alignment_; }
  void setAlignment(quint64 alignment);
  // A button is any view with an action (a platform control or a ZKButton);
  // the bar takes ownership when it adds it as a subview.
  const std::vector<platform::View*>& buttons() const { return buttons_; }
  void setButtons(std::vector<platform::View*> buttons) { buttons_ = std::move(buttons); }
  void addButton(std::unique_ptr<platform::View> button);
  void addButton(platform::View* button);
  platform::View* buttonWithAction(const platform::Selector& action) const;
  platform::View* lowerlineView() const { return lowerlineView_; }
  const platform::LayoutConstraintList& installedConstraints() const { return installed_; }

  void updateConstraints() override;

 private:
  bool lowerlineVisible_ = false;
  std::vector<platform::View*> buttons_;
  std::vector<std::unique_ptr<platform::View>> pending_;  // added, not yet subviews
  quint64 alignment_ = 0;
  platform::View* lowerlineView_ = nullptr;
  platform::LayoutConstraintList installed_;
};
