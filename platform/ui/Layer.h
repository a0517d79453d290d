#pragma once

#include <QImage>
#include <QRectF>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Animation.h"

class QPainter;

namespace platform {

class Layer;

// Draws a layer's content and lays out its sublayers for it.
class LayerDelegate {
public:
  virtual ~LayerDelegate() = default;
  virtual void drawLayer(Layer* layer, GraphicsContext& context) { (void)layer, (void)context; }
  virtual void layoutSublayersOfLayer(Layer* layer) { (void)layer; }
};

// Lays out a layer's sublayers (the layer's layout manager).
class LayoutManager {
public:
  virtual ~LayoutManager() = default;
  virtual void layoutSublayersOfLayer(Layer* layer) = 0;
};

// Where the contents image goes in the bounds. Top is the larger y.
enum class ContentsGravity {
  Resize,
  ResizeAspect,
  ResizeAspectFill,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// A node of the layer tree. Geometry is y-up:
// `position` is where the anchor point of `bounds` lies in the superlayer,
// `frame` is derived from bounds, position, anchor point and transform.
// Layers are shared: make them with `Layer::layer()` or std::make_shared.
class Layer : public std::enable_shared_from_this<Layer> {
public:
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

  // Geometry.
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& r);
  Point position() const { return position_; }
  void setPosition(Point p);
  Point anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(Point p);
  // With a transform the frame is the bounding box of the turned bounds;
  // setting it sizes the bounds so that the turned layer fills it.
  Rect frame() const;
  void setFrame(const Rect& r);
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t);

  // Look.
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  double opacity() const { return opacity_; }
  void setOpacity(double o);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c);
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  const Image& contents() const { return contents_; }
  void setContents(const Image& image);
  ContentsGravity contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(ContentsGravity g);
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double s);
  const QString& name() const { return name_; }
  void setName(const QString& n) { name_ = n; }

  // Content drawing: `display` renders `drawInContext` (by default the
  // delegate's drawLayer) into a new contents image. It runs only after
  // setNeedsDisplay, or after a bounds change with needsDisplayOnBoundsChange.
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void displayIfNeeded();
  virtual void display();
  // By default the delegate's drawLayer; without a delegate (and without an
  // override) display keeps the contents image the layer was given.
  virtual void drawInContext(GraphicsContext& context);
  bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
  void setNeedsDisplayOnBoundsChange(bool v) { needsDisplayOnBoundsChange_ = v; }
  LayerDelegate* delegate() const { return delegate_; }
  void setDelegate(LayerDelegate* d) { delegate_ = d; }

  // Layout: runs after bounds changes and sublayer changes, when the
  // outermost transaction commits, on the next loop turn or on request.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  // The layout manager's (or the delegate's) layout of the sublayers.
  virtual void layoutSublayers();
  LayoutManager* layoutManager() const { return layoutManager_; }
  void setLayoutManager(LayoutManager* m) { layoutManager_ = m; }

  // Tree. Sublayers are drawn in zPosition order, equal values in array order.
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
  void insertSublayerBelow(std::shared_ptr<Layer> layer, Layer* sibling);
  void insertSublayerAbove(std::shared_ptr<Layer> layer, Layer* sibling);
  void replaceSublayer(Layer* old, std::shared_ptr<Layer> with);
  void setSublayers(std::vector<std::shared_ptr<Layer>> layers);
  void removeFromSuperlayer();
  // Sublayers sorted by zPosition (stable), front-most last.
  std::vector<Layer*> zOrderedSublayers() const;

  // Hit testing by geometry: `point` in the superlayer's coordinates.
  virtual bool containsPoint(Point pointInLayer) const;
  Layer* hitTest(Point pointInSuperlayer);
  // Conversions between layers of one tree (null: the root's superlayer space).
  Point convertPointFromLayer(Point p, const Layer* from) const;
  Point convertPointToLayer(Point p, const Layer* to) const;
  Rect convertRectFromLayer(const Rect& r, const Layer* from) const;
  Rect convertRectToLayer(const Rect& r, const Layer* to) const;
  // Maps own coordinates to the superlayer's.
  AffineTransform transformToSuperlayer() const;

  // Animations by key; adding under a used key replaces that animation.
  void addAnimation(std::shared_ptr<Animation> animation, const QString& key);
  void removeAnimationForKey(const QString& key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(const QString& key) const;
  std::vector<QString> animationKeys() const;
  bool hasRunningAnimations(double now) const;
  // What is shown now: the model value unless an animation changes it.
  double presentationOpacity(double now) const;
  Point presentationPosition(double now) const;

  // Draws the layer and its sublayers through a painter whose coordinates
  // are those of this layer's superlayer (y-up).
  void renderInContext(QPainter& painter, double now);

  // The widget that shows this tree (set on the root layer of a view).
  void setHostWidget(QWidget* w) { host_ = w; }

  // Implicit transactions: what a commit flushes.
  static void flushPendingLayouts();

protected:
  // Marks the showing widget for repaint.
  void changed();

private:
  friend class View;
  void detach(Layer* child);
  void didChangeBoundsSize();
  std::optional<AnimationValue> animatedValue(const QString& key, double now) const;
  // Draws background, content (through `content` on the root of a view),
  // sublayers and border, in this layer's own coordinates.
  void renderSelf(QPainter& p, double now, const std::function<void(QPainter&)>& content);
  void drawContents(QPainter& p);
  bool drawReduced(QPainter& p, const QRectF& where);

  Rect bounds_;
  Point position_;
  Point anchorPoint_{0.5, 0.5};
  double zPosition_ = 0;
  AffineTransform transform_;
  bool hidden_ = false;
  double opacity_ = 1;
  bool opaque_ = false;
  Color backgroundColor_ = Color::clear();
  Color borderColor_ = Color::black();
  double borderWidth_ = 0;
  double cornerRadius_ = 0;
  Color shadowColor_ = Color::black();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  bool masksToBounds_ = false;
  Image contents_;
  // The contents reduced for the last size they were drawn at below 100%.
  QImage reduced_;
  qint64 reducedKey_ = 0;
  ContentsGravity contentsGravity_ = ContentsGravity::Resize;
  double contentsScale_ = 1;
  QString name_;
  bool needsDisplay_ = false;
  bool drewNothing_ = false;
  bool needsDisplayOnBoundsChange_ = false;
  bool needsLayout_ = false;
  LayerDelegate* delegate_ = nullptr;
  LayoutManager* layoutManager_ = nullptr;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  struct Running {
    QString key;
    std::shared_ptr<Animation> animation;
    double start;
  };
  std::vector<Running> animations_;
  QPointer<QWidget> host_;
};

// A rotation by `angle` radians about the axis (x, y, z), as the 3-D layer
// transforms make them; the tree is flat, so only the z axis turns (a
// positive z counter-clockwise on screen for a positive angle, a negative z
// the other way). Any other axis gives the identity.
AffineTransform makeRotationTransform(double angle, double x, double y, double z);

// Groups layer changes. Layers take their new values at once (no implicit
// animation); the outermost commit runs pending layouts. The settings are
// kept per nesting level for code that asks.
class Transaction {
public:
  static void begin();
  static void commit();
  static void flush();
  static bool disableActions();
  static void setDisableActions(bool v);
  static double animationDuration();
  static void setAnimationDuration(double d);
  // Runs once the outermost transaction has committed, on the main loop.
  static void setCompletionBlock(std::function<void()> block);
  static int depth();
};

}  // namespace platform
