#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <memory>

#include "platform/core/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform::Pasteboard {

void setString(const QString& text) {
  if (QClipboard* board = QGuiApplication::clipboard()) board->setText(text);
}

QString string() {
  QClipboard* board = QGuiApplication::clipboard();
  return board ? board->text() : QString();
}


QString mimeTypeForType(const QString& type) {
  // Type names have spaces; a MIME subtype may not.
  QString subtype;
  for (QChar c : type) subtype += (c.isLetterOrNumber() && c.unicode() < 128) ? c.toLower() : QChar(u'-');
  return QStringLiteral("application/x-zkreader-") + subtype;
}

QMimeData* mimeDataWithPropertyList(const QString& type, const QVariant& plist) {
  auto* data = new QMimeData;
  data->setData(mimeTypeForType(type), PropertyList::toData(plist, PropertyList::Format::Binary));
  return data;
}

bool hasType(const QMimeData* data, const QString& type) { return data && data->hasFormat(mimeTypeForType(type)); }

QVariant propertyListForType(const QMimeData* data, const QString& type) {
  if (!hasType(data, type)) return {};
  Error error;
  QVariant value = PropertyList::fromData(data->data(mimeTypeForType(type)), &error);
  return error ? QVariant() : value;
}

}  // namespace platform::Pasteboard

namespace platform {

void beginDraggingSession(View* source, QMimeData* payload, const Image& image, const Point& hotSpot,
                          quint64 operations) {
  std::unique_ptr<QMimeData> owned(payload);
  if (!source || !owned || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  auto* drag = new QDrag(source);
  drag->setMimeData(owned.release());
  if (!image.isNull()) {
    drag->setPixmap(QPixmap::fromImage(image.qimage()));
    drag->setHotSpot(QPoint(int(hotSpot.x), int(hotSpot.y)));
  }
  Qt::DropActions actions;
  if (operations & DragOperation::Copy) actions |= Qt::CopyAction;
  if (operations & DragOperation::Move) actions |= Qt::MoveAction;
  if (operations & DragOperation::Link) actions |= Qt::LinkAction;
  drag->exec(actions ? actions : Qt::IgnoreAction);
}

}  // namespace platform
