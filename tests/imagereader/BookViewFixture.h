#pragma once

// Book views with generated pages for the image-reader tests.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "imagereader/ZKBookView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace bookview {

// A page layer whose contents are a w x h picture of one colour, with a
// marking colour in its top-left corner (a square of a fifth of the
// shorter side), so that renders show how the page was turned.
inline std::shared_ptr<ZKBookPageLayer> page(quint64 index, int w, int h, QColor colour = Qt::white,
                                             QColor corner = Qt::black) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  const int c = std::max(1, std::min(w, h) / 5);
  for (int y = 0; y < c; ++y)
    for (int x = 0; x < c; ++x) image.setPixelColor(x, y, corner);
  auto layer = ZKBookPageLayer::layerWithIndex(index);
  layer->setContents(platform::Image(image));
  return layer;
}

inline platform::Image picture(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return platform::Image(image);
}

inline ::testing::AssertionResult rectNear(const platform::Rect& a, const platform::Rect& b,
                                           double eps = 1e-6) {
  const double d[] = {a.minX() - b.minX(), a.minY() - b.minY(), a.width() - b.width(),
                      a.height() - b.height()};
  for (double x : d)
    if (std::fabs(x) > eps)
      return ::testing::AssertionFailure()
             << "(" << a.minX() << ", " << a.minY() << ", " << a.width() << ", " << a.height() << ") vs ("
             << b.minX() << ", " << b.minY() << ", " << b.width() << ", " << b.height() << ")";
  return ::testing::AssertionSuccess();
}

// Every notification the view posts, in order.
class Recorder {
 public:
  explicit Recorder(const ZKBookView* view)
      : token_(platform::NotificationCenter::defaultCenter().addObserverForName(
            QString(), view, [this](const platform::Notification& n) {
              names.push_back(n.name);
              infos.push_back(n.userInfo);
            })) {}

  // The names, without the mouse notification every layout posts.
  QStringList clicks() const {
    QStringList out;
    for (const QString& n : names)
      if (n != ZKBookViewMouseMovedNotification) out << n;
    return out;
  }
  const QVariantMap* last(const QString& name) const {
    for (size_t i = names.size(); i-- > 0;)
      if (names[i] == name) return &infos[i];
    return nullptr;
  }
  void clear() {
    names.clear();
    infos.clear();
  }

  std::vector<QString> names;
  std::vector<QVariantMap> infos;

 private:
  platform::NotificationObserver token_;
};

// A view of `w` x `h` with no fit, scale 1 and the given layout.
inline std::unique_ptr<ZKBookView> view(double w, double h, ZKBookPageLayout layout = ZKBookPageLayoutSingle,
                                        bool leftStitch = false) {
  auto v = std::make_unique<ZKBookView>(platform::Rect{0, 0, w, h});
  v->setPageFit(ZKBookPageFitNone);
  v->setLeftStitch(leftStitch);
  v->setPageLayout(layout);
  return v;
}

// A window whose content view is a book view; events go through sendEvent.
struct WindowedView {
  std::unique_ptr<platform::Window> window;
  ZKBookView* view = nullptr;

  WindowedView(double w, double h, ZKBookPageLayout layout, bool leftStitch) {
    window = std::make_unique<platform::Window>(platform::Rect{0, 0, w, h});
    auto v = bookview::view(w, h, layout, leftStitch);
    view = v.get();
    window->setContentView(std::move(v));
    window->setAcceptsMouseMovedEvents(true);
    window->makeFirstResponder(view);
  }

  void send(platform::EventType type, platform::Point p, int clicks = 1) {
    window->sendEvent(platform::Event::mouseEvent(type, p, 0, clicks, window.get()));
  }
  void click(platform::Point p) {
    send(platform::EventType::LeftMouseDown, p);
    send(platform::EventType::LeftMouseUp, p);
  }
};

}  // namespace bookview
