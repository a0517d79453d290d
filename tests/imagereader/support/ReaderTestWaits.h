#pragma once

// Bounded waits on the main loop, a recorder of posted notifications and a
// text measurer independent of the fonts installed, for the page slider,
// thumbnail and overview tests.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Text.h"

namespace readertest {

// Runs the loop until `done` holds or `ms` pass (room for the sanitizers on
// a loaded machine); answers whether it holds.
inline bool runUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

inline void runFor(int ms) {
  runUntil([] { return false; }, ms);
}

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
