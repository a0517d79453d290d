#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/core/FileManager.h"
#include "platform/core/GeometryStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"

namespace platform {

struct UserDefaults::State : std::enable_shared_from_this<UserDefaults::State> {
  mutable std::mutex mutex;
  QString path;
  QVariantMap stored;
  QVariantMap registered;
  bool dirty = false;
  bool saveScheduled = false;

  bool save(Error* error) {
    QVariantMap snapshot;
    {
      std::lock_guard lock(mutex);
      if (!dirty) return true;
      snapshot = stored;
      dirty = false;
    }
    FileManager::defaultManager().createDirectoryAtPath(stringByDeletingLastPathComponent(path), true);
    if (!PropertyList::writeFile(snapshot, path, PropertyList::Format::Binary, error, 0600)) {
      std::lock_guard lock(mutex);
      dirty = true;
      return false;
    }
    return true;
  }

  void scheduleSave() {
    if (!QCoreApplication::instance()) return;
    {
      std::lock_guard lock(mutex);
      if (saveScheduled) return;
      saveScheduled = true;
    }
    std::weak_ptr<State> weak = weak_from_this();
    RunLoop::mainQueueAsync([weak] {
      if (auto s = weak.lock()) {
        {
          std::lock_guard lock(s->mutex);
          s->saveScheduled = false;
        }
        s->save(nullptr);
      }
    });
  }
};

namespace {

// Numbers are kept in two kinds so that stored and reloaded values compare equal.
QVariant normalized(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
      return QVariant(v.toLongLong());
    case QMetaType::Float:
      return QVariant(v.toDouble());
    case QMetaType::QStringList:
      return QVariant(v.toList());
    case QMetaType::QVariantList: {
      QVariantList out;
      for (const QVariant& e : v.toList()) out.append(normalized(e));
      return out;
    }
    case QMetaType::QVariantMap: {
      QVariantMap out;
      const QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key(), normalized(it.value()));
      return out;
    }
    default:
      return v;
  }
}

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

qint64 truncatedInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

}  // namespace

bool UserDefaults::isPropertyListValue(const QVariant& value) {
  if (isNumberVariant(value)) return true;
  switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QStringList:
      return true;
    case QMetaType::QVariantList: {
      for (const QVariant& e : value.toList())
        if (!isPropertyListValue(e)) return false;
      return true;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap m = value.toMap();
      for (auto it = m.begin(); it != m.end(); ++it)
        if (!isPropertyListValue(it.value())) return false;
      return true;
    }
    default:
      return false;
  }
}

QString UserDefaults::standardFilePath() {
  return FileManager::configDirectory() + QStringLiteral("/zkreader/defaults.plist");
}

UserDefaults& UserDefaults::standardUserDefaults() {
  // Never destroyed; pending changes are written when the application quits.
  static UserDefaults* defaults = [] {
    auto* d = new UserDefaults(standardFilePath());
    if (auto* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, [d] { d->synchronize(); });
    }
    return d;
  }();
  return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : state_(std::make_shared<State>()) {
  state_->path = filePath;
  if (FileManager::defaultManager().fileExistsAtPath(filePath)) {
    const QVariant v = PropertyList::readFile(filePath);
    // An unreadable file leaves the domain empty; it is replaced on the next change.
    if (v.typeId() == QMetaType::QVariantMap) state_->stored = v.toMap();
  }
}

UserDefaults::~UserDefaults() { state_->save(nullptr); }

QString UserDefaults::filePath() const { return state_->path; }

QVariant UserDefaults::objectForKey(const QString& key) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->stored.constFind(key);
  if (it != state_->stored.constEnd()) return it.value();
  return state_->registered.value(key);
}

bool UserDefaults::setObject(const QVariant& value, const QString& key) {
  if (!value.isValid()) {
    removeObjectForKey(key);
    return true;
  }
  if (!isPropertyListValue(value)) return false;
  {
    std::lock_guard lock(state_->mutex);
    state_->stored.insert(key, normalized(value));
    state_->dirty = true;
  }
  state_->scheduleSave();
  NotificationCenter::defaultCenter().postNotificationName(UserDefaultsDidChangeNotification, this);
  return true;
}

void UserDefaults::setBool(bool value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setDouble(double value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setFloat(float value, const QString& key) { setObject(QVariant(static_cast<double>(value)), key); }

void UserDefaults::setString(const QString& value, const QString& key) {
  if (value.isNull()) removeObjectForKey(key);
  else setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString& key) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stored.remove(key) == 0) return;
    state_->dirty = true;
  }
  state_->scheduleSave();
  NotificationCenter::defaultCenter().postNotificationName(UserDefaultsDidChangeNotification, this);
}

bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0 ||
        s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
      return true;
    return integerValue(s) != 0;
  }
  if (v.typeId() == QMetaType::Double) return v.toDouble() != 0;
  if (isNumber(v)) return v.toLongLong() != 0;
  return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QString) return integerValue(v.toString());
  if (v.typeId() == QMetaType::Double) return truncatedInteger(v.toDouble());
  if (isNumber(v)) return v.toLongLong();
  return 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QString) return doubleValue(v.toString());
  if (isNumber(v)) return v.toDouble();
  return 0;
}

float UserDefaults::floatForKey(const QString& key) const { return static_cast<float>(doubleForKey(key)); }

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QString) return v.toString();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
  return {};
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) return v.toList();
  return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const {
  QStringList out;
  for (const QVariant& e : arrayForKey(key)) {
    if (e.typeId() != QMetaType::QString) return {};
    out << e.toString();
  }
  return out;
}

void UserDefaults::setRect(const Rect& rect, const QString& key) { setString(stringFromRect(rect), key); }

Rect UserDefaults::rectForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.typeId() == QMetaType::QString ? rectFromString(v.toString()) : Rect();
}

void UserDefaults::setPoint(Point point, const QString& key) { setString(stringFromPoint(point), key); }

Point UserDefaults::pointForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.typeId() == QMetaType::QString ? pointFromString(v.toString()) : Point();
}

bool UserDefaults::containsObjectForKey(const QString& key) const {
  std::lock_guard lock(state_->mutex);
  return state_->stored.contains(key);
}

void UserDefaults::registerDefaults(const QVariantMap& registrationDictionary) {
  std::lock_guard lock(state_->mutex);
  for (auto it = registrationDictionary.begin(); it != registrationDictionary.end(); ++it)
    if (isPropertyListValue(it.value())) state_->registered.insert(it.key(), normalized(it.value()));
}

QVariantMap UserDefaults::registeredDefaults() const {
  std::lock_guard lock(state_->mutex);
  return state_->registered;
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(state_->mutex);
  QVariantMap out = state_->registered;
  out.insert(state_->stored);
  return out;
}

bool UserDefaults::synchronize(Error* error) {
  if (error) *error = Error();
  return state_->save(error);
}

}  // namespace platform
