#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/Date.h"
#include "platform/core/FileManager.h"

namespace platform {

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 512;

struct PlistHolder {
  plist_t node = nullptr;
  ~PlistHolder() {
    if (node) plist_free(node);
  }
};

bool setError(Error* error, qint64 code, const QString& text) {
  if (error) *error = Error(PropertyListErrorDomain, code, {{LocalizedDescriptionKey, text}});
  return false;
}

QVariant toVariant(plist_t node, int depth, bool* ok) {
  if (depth > kMaxDepth) {
    *ok = false;
    return {};
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QVariant(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return QVariant(static_cast<qint64>(v));
    }
    case PLIST_UID: {
      uint64_t v = 0;
      plist_get_uid_val(node, &v);
      return QVariant(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return QVariant(v);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      // The string's own length: a string with a NUL inside makes the
      // library's copying getter abort.
      if (plist_get_node_type(node) == PLIST_STRING) {
        uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        if (!p || length > uint64_t(std::numeric_limits<qsizetype>::max())) return QVariant(QStringLiteral(""));
        return QVariant(QString::fromUtf8(p, qsizetype(std::min<uint64_t>(length, std::strlen(p)))));
      }
      char* s = nullptr;
      plist_get_key_val(node, &s);
      QString out = s ? QString::fromUtf8(s) : QStringLiteral("");
      std::free(s);
      return QVariant(out);
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      QByteArray out = d ? QByteArray(d, static_cast<qsizetype>(len)) : QByteArray("");
      std::free(d);
      return QVariant(out);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return QVariant(dateTimeFromDate(static_cast<double>(sec) + usec / 1e6));
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t n = plist_array_get_size(node);
      list.reserve(n);
      for (uint32_t i = 0; i < n && *ok; ++i)
        list.append(toVariant(plist_array_get_item(node, i), depth + 1, ok));
      return QVariant(list);
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return QVariant(map);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!value) {
          std::free(key);
          break;
        }
        map.insert(key ? QString::fromUtf8(key) : QString(), toVariant(value, depth + 1, ok));
        std::free(key);
        if (!*ok) break;
      }
      std::free(it);
      return QVariant(map);
    }
    default:
      *ok = false;
      return {};
  }
}

plist_t fromVariant(const QVariant& v, int depth, QString* problem) {
  if (depth > kMaxDepth) {
    *problem = QStringLiteral("nested too deeply");
    return nullptr;
  }
  switch (v.typeId()) {
    case QMetaType::Bool:
      return plist_new_bool(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
      return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return plist_new_uint(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return plist_new_real(v.toDouble());
    case QMetaType::QString:
      return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return plist_new_data(b.constData(), static_cast<uint64_t>(b.size()));
    }
    case QMetaType::QDateTime: {
      const double t = dateFromDateTime(v.toDateTime());
      const double whole = std::floor(t);
      if (!(whole >= INT32_MIN && whole <= INT32_MAX)) {
        *problem = QStringLiteral("date out of range");
        return nullptr;
      }
      return plist_new_date(static_cast<int32_t>(whole),
                            static_cast<int32_t>(std::lround((t - whole) * 1e6)));
    }
    case QMetaType::QVariantMap: {
      plist_t dict = plist_new_dict();
      const QVariantMap map = v.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
        plist_t item = fromVariant(it.value(), depth + 1, problem);
        if (!item) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
      }
      return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      plist_t array = plist_new_array();
      for (const QVariant& e : v.toList()) {
        plist_t item = fromVariant(e, depth + 1, problem);
        if (!item) {
          plist_free(array);
          return nullptr;
        }
        plist_array_append_item(array, item);
      }
      return array;
    }
    default:
      *problem = QStringLiteral("a value of type %1 has no property-list form")
                     .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"));
      return nullptr;
  }
}

}  // namespace

QVariant PropertyList::fromData(const QByteArray& data, Error* error) {
  if (data.isEmpty() || data.size() > std::numeric_limits<uint32_t>::max()) {
    setError(error, PropertyListReadCorruptError, QStringLiteral("The data is not a property list."));
    return {};
  }
  PlistHolder root;
  plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root.node);
  if (!root.node) {
    setError(error, PropertyListReadCorruptError, QStringLiteral("The data is not a property list."));
    return {};
  }
  bool ok = true;
  QVariant out = toVariant(root.node, 0, &ok);
  if (!ok) {
    setError(error, PropertyListReadCorruptError,
             QStringLiteral("The property list holds an unreadable value."));
    return {};
  }
  if (error) *error = Error();
  return out;
}

QVariant PropertyList::readFile(const QString& path, Error* error) {
  const QByteArray data = FileManager::defaultManager().contentsAtPath(path);
  if (data.isNull()) {
    if (error)
      *error = Error(
          CocoaErrorDomain, FileReadNoSuchFileError,
          {{FilePathErrorKey, path}, {LocalizedDescriptionKey, QStringLiteral("The file cannot be read.")}});
    return {};
  }
  return fromData(data, error);
}

QByteArray PropertyList::toData(const QVariant& value, Format format, Error* error) {
  QString problem;
  PlistHolder root;
  root.node = fromVariant(value, 0, &problem);
  if (!root.node) {
    setError(error, PropertyListWriteInvalidError, problem);
    return {};
  }
  char* out = nullptr;
  uint32_t length = 0;
  QByteArray bytes;
  if (format == Format::Binary) {
    plist_to_bin(root.node, &out, &length);
    if (out) bytes = QByteArray(out, static_cast<qsizetype>(length));
    plist_to_bin_free(out);
  } else {
    plist_to_xml(root.node, &out, &length);
    if (out) bytes = QByteArray(out, static_cast<qsizetype>(length));
    plist_to_xml_free(out);
  }
  if (bytes.isEmpty()) {
    setError(error, PropertyListWriteInvalidError, QStringLiteral("The property list could not be written."));
    return {};
  }
  if (error) *error = Error();
  return bytes;
}

bool PropertyList::writeFile(const QVariant& value, const QString& path, Format format, Error* error,
                             unsigned permissions) {
  const QByteArray bytes = toData(value, format, error);
  if (bytes.isNull()) return false;
  return FileManager::defaultManager().writeAtomically(path, bytes, error, permissions);
}

}  // namespace platform
