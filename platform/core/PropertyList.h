#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/core/Error.h"

namespace platform {

// Property lists as QVariant containers:
//   dictionary -> QVariantMap, array -> QVariantList, string -> QString,
//   data -> QByteArray, integer -> qint64, real -> double, boolean -> bool,
//   date -> QDateTime (UTC).
// Reading accepts the binary and the XML format (not the old text format).
// Dates are held to whole microseconds between 1933 and 2069, the range the
// property-list library keeps.
class PropertyList {
 public:
  enum class Format { Binary, XML };

  // An invalid QVariant (with an error) when the bytes are not a property list.
  static QVariant fromData(const QByteArray& data, Error* error = nullptr);
  static QVariant readFile(const QString& path, Error* error = nullptr);

  // Null when the value holds something a property list cannot.
  static QByteArray toData(const QVariant& value, Format format, Error* error = nullptr);
  // Written atomically (see FileManager::writeAtomically).
  static bool writeFile(const QVariant& value, const QString& path, Format format, Error* error = nullptr,
                        unsigned permissions = 0644);
};

// True for the kinds a property list keeps as a number: booleans, integers
// of every width and floating values. Texts that read as numbers are not.
inline bool isNumberVariant(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

inline const QString PropertyListErrorDomain = QStringLiteral("NSCocoaErrorDomain");
enum PropertyListErrorCode : qint64 {
  PropertyListReadCorruptError = 3840,
  PropertyListWriteInvalidError = 3852,
};

}  // namespace platform
