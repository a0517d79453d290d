#include "foundation/Additional.h"

#include <QPainter>

#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

using namespace platform;

namespace Additional {

Color colorWithRGBA(quint32 rgba) { return Color::fromRGBA32(rgba); }

const Image& CGImage(const Image& image) { return image; }

Image imageWithBlendColor(const Image& image, const Color& color) {
  if (image.isNull()) return {};
  QImage out(image.pixelsWide(), image.pixelsHigh(), QImage::Format_RGBA8888_Premultiplied);
  if (out.isNull()) return {};
  out.fill(color.toQColor());
  QPainter painter(&out);
  // The receiver's alpha is the mask of the fill.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, image.qimage());
  painter.end();
  return Image(out);
}

bool scrollable(const ScrollView& scrollView) {
  const View* document = scrollView.documentView();
  const double height = document ? document->frame().height() : 0;
  return height > scrollView.bounds().height();
}

bool isVisibleItemForIdentifier(const Toolbar& toolbar, const QString& identifier) {
  for (const auto& item : toolbar.visibleItems())
    if (item && item->itemIdentifier() == identifier) return true;
  return false;
}

std::shared_ptr<MenuItem> menuItemWithTitle(const QString& title, Responder* target, std::optional<Selector> action,
                                            const QVariant& representedObject) {
  auto item = std::make_shared<MenuItem>(title, std::move(action));
  if (target) item->setTarget(target);
  if (representedObject.isValid()) item->setRepresentedObject(representedObject);
  return item;
}

QString text(const TextField& field) { return field.stringValue(); }

void setText(TextField& field, const QString& text) { field.setStringValue(text.isEmpty() ? QString("") : text); }

}  // namespace Additional

Color ZKCGColorCreateFromARGB(quint32 argb) { return Color::fromARGB32(argb); }

namespace ZKNAdditions {

QVariant valueWithCGPoint(Point point) { return QVariant::fromValue(point); }
QVariant valueWithCGRect(const Rect& rect) { return QVariant::fromValue(rect); }

Point CGPointValue(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<Point>()) return value.value<Point>();
  if (value.metaType() == QMetaType::fromType<Rect>()) return value.value<Rect>().origin;
  return {};
}

Rect CGRectValue(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<Rect>()) return value.value<Rect>();
  if (value.metaType() == QMetaType::fromType<Point>()) return {value.value<Point>(), Size{}};
  return {};
}

}  // namespace ZKNAdditions
