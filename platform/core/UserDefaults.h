#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Geometry.h"

namespace platform {

// Posted (object: the defaults) after a value was stored or removed.
inline const QString UserDefaultsDidChangeNotification = QStringLiteral("NSUserDefaultsDidChangeNotification");

// The user's settings: a stored domain persisted as a property list
// (binary, written atomically, readable by the user only), over a
// registration domain that is never stored.
//
// Values are property-list values (see PropertyList). Reads see the stored
// value, else the registered one; containsObjectForKey() sees stored values
// only. Changes are written on the next turn of the main loop, by
// synchronize(), and when the object goes away.
class UserDefaults {
public:
  // $XDG_CONFIG_HOME/zkreader/defaults.plist
  static UserDefaults& standardUserDefaults();
  static QString standardFilePath();

  explicit UserDefaults(const QString& filePath);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  QString filePath() const;

  // Invalid QVariant when neither domain has the key.
  QVariant objectForKey(const QString& key) const;
  // An invalid QVariant removes the key; a value with no property-list form
  // is refused (answer false) and nothing changes.
  bool setObject(const QVariant& value, const QString& key);
  void setBool(bool value, const QString& key);
  void setInteger(qint64 value, const QString& key);
  void setDouble(double value, const QString& key);
  void setFloat(float value, const QString& key);
  void setString(const QString& value, const QString& key);  // a null string removes the key
  void removeObjectForKey(const QString& key);

  // Typed reads with the platform's conversions; a missing key or a value of
  // another kind gives NO / 0 / null.
  //   bool: a number is true when non-zero; a string when it is "YES" or
  //         "true" in any case, or its integer value is non-zero.
  //   integer/double: numbers (a double is truncated), bools as 0/1, strings by their numeric value.
  //   string: strings, and numbers as decimal text.
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  float floatForKey(const QString& key) const;
  QString stringForKey(const QString& key) const;
  QVariantList arrayForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;
  QByteArray dataForKey(const QString& key) const;
  // Only when every element is a string.
  QStringList stringArrayForKey(const QString& key) const;

  // Rectangles and points are stored as their text forms "{{x, y}, {w, h}}"
  // and "{x, y}" (GeometryStrings) and read leniently; a missing key or a
  // value that is not a string gives zeros.
  void setRect(const Rect& rect, const QString& key);
  Rect rectForKey(const QString& key) const;
  void setPoint(Point point, const QString& key);
  Point pointForKey(const QString& key) const;

  // Held in the stored domain (registered values do not count).
  bool containsObjectForKey(const QString& key) const;

  void registerDefaults(const QVariantMap& registrationDictionary);
  QVariantMap registeredDefaults() const;
  // Registered values overlaid with the stored ones.
  QVariantMap dictionaryRepresentation() const;

  // Writes pending changes now.
  bool synchronize(Error* error = nullptr);

  // Whether a value can be stored (property-list kinds only, also inside containers).
  static bool isPropertyListValue(const QVariant& value);

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
