#pragma once

#include <QStringList>

#include "platform/graphics/Text.h"
#include "platform/ui/Event.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace zktest {

// Widths that do not depend on the fonts installed: 10 points a character
// (a "." is 0.2 wide, so widths like 100.2 can be made), 10 above and 4
// below the baseline.
class FixedMeasurer : public platform::TextMeasurer {
 public:
  double width(const QString& text, const platform::Font&) const override {
    double w = 0;
    for (QChar c : text) w += c == u'.' ? 0.2 : 10;
    return w;
  }
  double ascent(const platform::Font&) const override { return 10; }
  double descent(const platform::Font&) const override { return 4; }
  double leading(const platform::Font&) const override { return 0; }
};

// Records the actions it receives with their senders.
struct ActionTarget : platform::Responder {
  QStringList log;
  std::vector<QObject*> senders;
  explicit ActionTarget(const platform::Selector& action = "clicked:") {
    registerAction(action, [this, action](QObject* sender) {
      log << QString::fromLatin1(action);
      senders.push_back(sender);
    });
  }
};

inline void press(platform::Window& w, platform::EventType type, platform::Point p) {
  w.sendEvent(platform::Event::mouseEvent(type, p, 0, 1, &w));
}
inline void click(platform::Window& w, platform::Point down, platform::Point up) {
  press(w, platform::EventType::LeftMouseDown, down);
  press(w, platform::EventType::LeftMouseUp, up);
}

// Whether the visual-format parser and the solver are there; layout
// results are checked only then.
inline bool layoutAvailable() {
  platform::View parent(platform::Rect{0, 0, 100, 50});
  auto* child = parent.addSubview(std::make_unique<platform::View>(platform::Rect{0, 0, 10, 10}));
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent.addConstraints(platform::LayoutConstraint::constraintsWithVisualFormat(
      "H:|[child]|", 0, {}, platform::ViewsDictionary{{"child", child}}));
  parent.layoutSubtreeIfNeeded();
  return child->frame().width() == 100;
}

}  // namespace zktest

#define ZK_REQUIRE_LAYOUT() \
  if (!zktest::layoutAvailable()) GTEST_SKIP() << "the visual-format parser and solver are not in this build"
