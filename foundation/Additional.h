#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Responder.h"

namespace platform {
class MenuItem;
class ScrollView;
class TextField;
class Toolbar;
}  // namespace platform

// Small extensions of the platform classes that the windows share. The
// colour encodings of the application: 32-bit values with the alpha first
// (ZKNColorAdditions::colorWithARGB, ZKCGColorCreateFromARGB) or last
// (colorWithRGBA).
namespace Additional {

// 0xRRGGBBAA as a device-RGB colour.
platform::Color colorWithRGBA(quint32 rgba);

// An image is its own bitmap here; the caller does not own anything.
const platform::Image& CGImage(const platform::Image& image);
// The colour wherever the image is opaque (weighted by its alpha),
// transparent elsewhere, at the image's size; no image for no image.
platform::Image imageWithBlendColor(const platform::Image& image, const platform::Color& color);

// The document is higher than the scroll view's bounds (no document: 0 high).
bool scrollable(const platform::ScrollView& scrollView);
// One of the toolbar's visible items has the identifier.
bool isVisibleItemForIdentifier(const platform::Toolbar& toolbar, const QString& identifier);

// A new item with the title, the action and no key equivalent; the target
// and the represented object only when given.
std::shared_ptr<platform::MenuItem> menuItemWithTitle(const QString& title, platform::Responder* target,
                                                      std::optional<platform::Selector> action,
                                                      const QVariant& representedObject = {});

// The field's string value; setText with a missing or empty text empties it.
QString text(const platform::TextField& field);
void setText(platform::TextField& field, const QString& text);

}  // namespace Additional

// 0xAARRGGBB as a colour; reads a value as ZKNColorAdditions::colorWithARGB does.
platform::Color ZKCGColorCreateFromARGB(quint32 argb);

// Points and rectangles kept in a QVariant, as the platform's values of
// "{CGPoint=dd}" and "{CGRect={CGPoint=dd}{CGSize=dd}}".
namespace ZKNAdditions {
QVariant valueWithCGPoint(platform::Point point);
QVariant valueWithCGRect(const platform::Rect& rect);
// What the value's bytes hold as a point or a rectangle: a rectangle's
// point is its origin, a point's rectangle has no size; zero otherwise.
platform::Point CGPointValue(const QVariant& value);
platform::Rect CGRectValue(const QVariant& value);
}  // namespace ZKNAdditions
