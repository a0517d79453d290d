#pragma once

#include <QString>
#include <QVariant>

class QMimeData;

namespace platform {

// Items dragged inside the application carry a property list under a type
// of the application's own ("book drag type"). On the wire each type is a
// MIME type of its own, so foreign drops never look like ours.
namespace Pasteboard {

QString mimeTypeForType(const QString& type);
// A new drag payload with one item of the type.
QMimeData* mimeDataWithPropertyList(const QString& type, const QVariant& plist);
bool hasType(const QMimeData* data, const QString& type);
// The item of the type; invalid when there is none or it does not parse.
QVariant propertyListForType(const QMimeData* data, const QString& type);

// The system clipboard's plain text.
void setString(const QString& text);
QString string();

}  // namespace Pasteboard

class Image;
class View;
struct Point;

// Starts a drag of `payload` (taken over) from `source`, showing `image`
// with the pointer at `hotSpot` (image coordinates, y down). Drops inside the
// application are offered `operations`. Without a windowing system nothing
// happens.
void beginDraggingSession(View* source, QMimeData* payload, const Image& image, const Point& hotSpot,
                          quint64 operations);

// Drag operation masks as the platform numbers them.
namespace DragOperation {
inline constexpr quint64 None = 0;
inline constexpr quint64 Copy = 1;
inline constexpr quint64 Link = 2;
inline constexpr quint64 Generic = 4;
inline constexpr quint64 Private = 8;
inline constexpr quint64 Move = 16;
inline constexpr quint64 Delete = 32;
}  // namespace DragOperation

}  // namespace platform
