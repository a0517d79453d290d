#pragma once

// Waits on the main loop, a recorder of posted notifications and a
// text measurer independent of the fonts installed, for the page slider,
// thumbnail and overview tests.

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "tests/support/EventLoopWaits.h"

namespace readertest {

using zktest::drainEvents;
using zktest::spinPast;

// Runs the loop until `done` holds; false only past the shared safety deadline.
inline bool runUntil(const std::function<bool()>& done) { return zktest::spinUntil(done); }

// The names of the listed notifications posted by `object`, in order.
class Recorder {
 public:
  Recorder(const QStringList& names, const void* object) {
    for (const QString& name : names)
      tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
          name, object, [this](const platform::Notification& n) {
            posted.push_back(n.name);
            notes.push_back(n);
          }));
  }
  QStringList posted;
  std::vector<platform::Notification> notes;

 private:
  std::vector<platform::NotificationObserver> tokens_;
};

// Every character 6 points wide, lines 12 high.
class FixedMeasurer : public platform::TextMeasurer {
 public:
  double width(const QString& text, const platform::Font&) const override {
    return 6.0 * double(text.size());
  }
  double ascent(const platform::Font&) const override { return 9; }
  double descent(const platform::Font&) const override { return 3; }
  double leading(const platform::Font&) const override { return 0; }
};

}  // namespace readertest
