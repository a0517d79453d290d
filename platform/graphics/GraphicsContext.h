#pragma once

#include <QPainter>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace platform {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class PathDrawingMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };
enum class InterpolationQuality { Default, None, Low, Medium, High };
enum class BlendMode {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  Clear,
  Copy,
  SourceIn,
  SourceOut,
  SourceAtop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  XOR,
  PlusLighter,
};

// Bits of drawLinearGradient's options: paint the first colour before the
// start point, the last after the end point.
enum GradientDrawingOptions : unsigned {
  GradientDrawsBeforeStartLocation = 1,
  GradientDrawsAfterEndLocation = 2,
};

// A drawing context with Core Graphics semantics: user space has its origin at
// the bottom left and y up, unless made flipped. Either draws into a painter
// owned by someone else (a view's paint event) or, through the bitmap
// context, into its own image.
//
// The current transform (ctm) maps user space to the context's own device
// space, which is y-up with its origin at the bottom left (or y-down for a
// flipped context): a fresh context has the identity ctm, as CG's have.
class GraphicsContext {
public:
  // Draws through an active painter onto a surface `height` units high. With
  // flipped false user space is y-up (origin bottom-left).
  GraphicsContext(QPainter& painter, double height, bool flipped = false);
  virtual ~GraphicsContext() = default;

  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  bool isFlipped() const { return flipped_; }

  // Graphics state: transform, clip, colours, line style, alpha, blend mode,
  // antialiasing, interpolation, font. Restore without a save does nothing.
  void saveGState();
  void restoreGState();

  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  void rotateCTM(double angle);
  // `t` is applied before the current transform (CGContextConcatCTM).
  void concatCTM(const AffineTransform& t);
  AffineTransform ctm() const;

  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  Color fillColor() const { return state_.fill; }
  Color strokeColor() const { return state_.stroke; }
  void setAlpha(double alpha);
  void setBlendMode(BlendMode mode);
  void setShouldAntialias(bool on);
  void setInterpolationQuality(InterpolationQuality q);
  // Shadows under everything drawn from now on: `offset` in the surface's
  // own y-up units (CG does not apply the ctm to it), `blur` the blur
  // radius. setShadow uses black at a third opacity; a clear colour turns
  // the shadow off.
  void setShadow(Size offset, double blur);
  void setShadowWithColor(Size offset, double blur, const Color& color);

  void setLineWidth(double width);
  double lineWidth() const { return state_.lineWidth; }
  void setLineCap(LineCap cap) { state_.cap = cap; }
  void setLineJoin(LineJoin join) { state_.join = join; }
  void setMiterLimit(double limit);
  // Dash lengths in user space; an empty list draws solid lines.
  void setLineDash(double phase, const std::vector<double>& lengths);

  // The current path, kept in device space as CG keeps it: later changes of
  // the ctm do not move points already added.
  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addQuadCurveToPoint(double cx, double cy, double x, double y);
  void addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // CG's angle and direction convention; see Path::addArc.
  void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
  void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
  void closePath();
  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addPath(const Path& path);
  bool isPathEmpty() const;
  // The current path in user space.
  Path currentPath() const;

  // Each of these consumes the current path.
  void fillPath(FillRule rule = FillRule::NonZero);
  void eoFillPath() { fillPath(FillRule::EvenOdd); }
  void strokePath();
  void drawPath(PathDrawingMode mode);
  void clip(FillRule rule = FillRule::NonZero);
  void eoClip() { clip(FillRule::EvenOdd); }

  // Direct drawing; these leave the current path alone.
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void strokeRectWithWidth(const Rect& r, double width);
  void fillEllipseInRect(const Rect& r);
  void strokeEllipseInRect(const Rect& r);
  // Pairs of points, each pair one segment.
  void strokeLineSegments(const std::vector<Point>& points);
  void fillPath(const Path& path, FillRule rule = FillRule::NonZero);
  void strokePath(const Path& path);
  // Makes the rect fully transparent, whatever the blend mode.
  void clearRect(const Rect& r);

  void clipToRect(const Rect& r);
  void clipToRects(const std::vector<Rect>& rects);
  void clipToPath(const Path& path, FillRule rule = FillRule::NonZero);
  // CGContextClipToMask: later drawing shows in `rect` as far as the mask
  // lets it, by the mask's alpha (or, for an opaque image, its grey level);
  // nothing shows outside `rect`. The mask is placed as drawImage places an
  // image. Soft edges stay soft: each drawing call is composited through the
  // mask.
  void clipToMask(const Rect& rect, const Image& mask);
  // The clip's bounds in user space; the whole surface without a clip.
  Rect clipBoundingBox() const;

  // Only the band between the perpendiculars through `start` and `end` is
  // painted unless the options extend it.
  void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options = 0);

  // The image fills the rect with its top row at the rect's max-y edge, so in
  // y-up space it stands upright (and in a flipped context upside down, as in
  // CG).
  void drawImage(const Rect& r, const Image& image);
  // Upright on screen in flipped and unflipped contexts alike, with an extra
  // opacity (NSImage drawing that respects the context's flip).
  void drawImageUpright(const Rect& r, const Image& image, double fraction = 1);

  // Text matrix for glyph drawing (CGContextSetTextMatrix); its translation
  // is replaced by the point given to showGlyphsAtPoint.
  void setTextMatrix(const AffineTransform& t) { textMatrix_ = t; }
  AffineTransform textMatrix() const { return textMatrix_; }
  // Glyphs of `font` at its point size, the first with its origin at `point`
  // in text space, the rest following by their advances; with the identity
  // text matrix glyphs stand upright in y-up space.
  void showGlyphsAtPoint(const Font& font, const std::vector<uint32_t>& glyphs, Point point);
  void showGlyphsAtPositions(const Font& font, const std::vector<uint32_t>& glyphs,
                             const std::vector<Point>& positions);
  // One line of text with its baseline starting at `point`, upright on screen
  // (also in a flipped context), in the fill colour unless `color` is given.
  void drawTextLine(const QString& text, Point point, const Font& font, const Color& color);

  QPainter& painter() { return *painter_; }

protected:
  GraphicsContext() = default;
  void attach(QPainter& painter, double height, bool flipped);
  QPen pen() const;
  // Device-space rect of the whole surface.
  Rect surfaceRect() const;

  // The painter a drawing call paints with: the context's own, or while a
  // mask clip or a shadow is active a scratch surface that is composited
  // (with its shadow, through the mask) when the call ends.
  class Paint {
  public:
    // `erase` makes the call's coverage clear the surface (clearRect).
    explicit Paint(GraphicsContext& context, bool erase = false);
    ~Paint();
    Paint(const Paint&) = delete;
    Paint& operator=(const Paint&) = delete;
    QPainter& operator*() { return *painter_; }
    QPainter* operator->() { return painter_; }
    void setWorldTransform(const QTransform& t);

  private:
    GraphicsContext& context_;
    QPainter* painter_;
    bool erase_;
    QImage scratch_, sink_;
    std::unique_ptr<QPainter> own_;
  };
  friend class Paint;

  struct State {
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 10;
    double dashPhase = 0;
    std::vector<double> dash;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    // Device-space coverage of the mask clips (alpha channel), if any.
    std::shared_ptr<const QImage> mask;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor = Color::clear();
  };

  QPainter* painter_ = nullptr;
  // User space of a fresh context to the painter's space.
  QTransform base_;
  double height_ = 0;
  bool flipped_ = false;
  State state_;
  std::vector<State> stack_;
  QPainterPath path_;  // device space
  AffineTransform textMatrix_;
};

}  // namespace platform
