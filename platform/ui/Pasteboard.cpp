#include "platform/ui/Pasteboard.h"

#include <QMimeData>

#include "platform/core/PropertyList.h"

namespace platform::Pasteboard {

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
