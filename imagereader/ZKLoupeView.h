#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/core/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {
class Layer;
class Menu;
}  // namespace platform

inline const QString ZKLoupeViewScaleChangedNotification =
    QStringLiteral("loupe view scale changed notification");
inline const QString ZKLoupeViewSizeChangedNotification =
    QStringLiteral("loupe view size changed notification");
inline const QString ZKLoupeViewCloseRequestedNotification =
    QStringLiteral("lopupe view close requested notification");

// The loupe's content: the page picture enlarged around one picture point,
// which stays at the view's centre, in the page's rotation. The scroll
// wheel changes the magnification (0.1 to 3.0); the context menu chooses
// the loupe size or closes the loupe. Each change is announced, not acted on.
class ZKLoupeView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKLoupeView(const platform::Rect& frame = {});
  ~ZKLoupeView() override;

  float scale() const { return scale_; }
  platform::Layer* imageLayer() const { return imageLayer_.get(); }
  void setImageLayer(std::shared_ptr<platform::Layer> layer);
  // `point` in the picture's pixels (origin bottom-left); `degrees` 0, 90
  // or 270 (any other value is 0).
  void updateWithImage(const platform::Image& image, platform::Point point, quint64 degrees);

  void scrollWheel(const platform::Event& e) override;
  // The loupe sits under the pointer, so the pointer's moves reach its
  // window, not the reader's: they are handed on, in screen points.
  bool acceptsFirstResponder() const override { return true; }
  void mouseMoved(const platform::Event& e) override;
  void setMouseMovedHandler(std::function<void(platform::Point screenPoint)> handler) {
    mouseMovedHandler_ = std::move(handler);
  }
  // A new menu: the three sizes (tags 0, 1, 2), a separator, "Close Loupe".
  std::shared_ptr<platform::Menu> loupeMenu();
  std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& e) override;
  void selectLoupeSize(QObject* sender);
  // Asks for the close a tenth of a second later, after the menu has gone.
  void closeLoupe(QObject* sender = nullptr);
  void requestCloseLoupe();

 private:
  float scale_ = 2.0f;
  std::shared_ptr<platform::Layer> imageLayer_;
  std::function<void(platform::Point)> mouseMovedHandler_;
};
