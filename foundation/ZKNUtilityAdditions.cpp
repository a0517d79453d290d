#include "foundation/ZKNUtilityAdditions.h"

#include "foundation/ZKNReachability.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"

using platform::TimeInterval;

namespace ZKNUtilityAdditions {

QString UUID() { return platform::uuidString(); }

QString dateText(TimeInterval time) {
  auto c = platform::dateComponents(time, ZKNFoundation::chosenTimeZone());
  return QString::asprintf("%04d/%02d/%02d", c.year, c.month, c.day);
}

QString dateTimeText(TimeInterval time) {
  auto c = platform::dateComponents(time, ZKNFoundation::chosenTimeZone());
  return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

QString compactDateTimeText(TimeInterval time) {
  auto c = platform::dateComponents(time, ZKNFoundation::chosenTimeZone());
  return QString::asprintf("%04d%02d%02d%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

QString today() { return dateText(platform::dateNow()); }
QString todayTime() { return dateTimeText(platform::dateNow()); }
QString todayTimeNotSeparated() { return compactDateTimeText(platform::dateNow()); }

namespace {

// Year, month and day as the platform's calendar fields take them: the year
// as an int, month and day narrowed to 8 bits.
bool splitDate(const QString& s, platform::DateComponents& c) {
  const QStringList parts = s.split(u'/');
  if (parts.size() != 3) return false;
  c.year = platform::intValue(parts[0]);
  c.month = static_cast<qint8>(platform::intValue(parts[1]));
  c.day = static_cast<qint8>(platform::intValue(parts[2]));
  return true;
}

TimeInterval dateTimeOf(const QString& s) {
  platform::DateComponents c;
  c.year = c.month = c.day = 0;
  const QStringList halves = s.split(u' ');
  if (halves.size() == 2) {
    const QStringList date = halves[0].split(u'/');
    if (date.size() == 3) {
      c.year = platform::intValue(date[0]);
      c.month = platform::intValue(date[1]);
      c.day = platform::intValue(date[2]);
    }
    const QStringList time = halves[1].split(u':');
    if (time.size() == 3) {
      c.hour = platform::intValue(time[0]);
      c.minute = platform::intValue(time[1]);
      c.second = platform::intValue(time[2]);
    }
  }
  return platform::dateFromComponents(c, ZKNFoundation::chosenTimeZone());
}

}  // namespace

TimeInterval absoluteTime(const QString& s) {
  platform::DateComponents c;
  if (!splitDate(s, c)) return 0;
  return platform::dateFromComponents(c, ZKNFoundation::chosenTimeZone());
}

int dateTimeCompare(const QString& s, const QVariant& other) {
  if (other.typeId() != QMetaType::QString) return 0;
  return dateTimeOf(s) < dateTimeOf(other.toString()) ? -1 : 0;
}

QStringList componentsSeparatedByTab(const QString& s) { return s.split(u'\t'); }

QStringList componentsSeparatedByCRLF(const QString& s) { return s.split(QStringLiteral("\r\n")); }

QString stringByAddingPercentEscapes(const QString& s) {
  return platform::stringByAddingPercentEscapes(s, QStringLiteral(":/?#[]@!$&'()*+,;="));
}

namespace {
int hexHalf(QChar ch) {
  const char16_t c = ch.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}
}  // namespace

QString stringByReplacingPercentEscapesUsingShiftJIS(const QString& s) {
  if (s.isEmpty()) return {};
  QByteArray bytes;
  bytes.reserve(s.size());
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n;) {
    const char16_t c = s.at(i).unicode();
    if (c == u'%') {
      int value = 0;
      if (i + 2 < n) {
        value = hexHalf(s.at(i + 1)) << 4 | hexHalf(s.at(i + 2));
      } else if (i + 1 < n) {
        value = hexHalf(s.at(i + 1)) << 4;  // the high half alone
      }
      bytes.append(char(value));
      i += 3;
    } else {
      bytes.append(c < 128 ? char(c) : '\0');
      ++i;
    }
  }
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  QString out = platform::decodeShiftJIS(bytes);
  if (out.isNull()) return {};
  return out;
}

QString stringByDeletingCRLF(const QString& s) {
  QString out = s;
  out.remove(u'\r');
  out.remove(u'\n');
  return out;
}

QString stringByDeletingSpaceSuffix(const QString& s) {
  const qsizetype blank = s.indexOf(u' ');
  return blank < 0 ? s : s.left(blank);
}

QString componentsJoinedByTab(const QStringList& list) { return list.join(u'\t'); }

QString componentsJoinedByTab(const QVariantList& list) {
  QStringList texts;
  texts.reserve(list.size());
  for (const QVariant& v : list) texts.append(v.toString());
  return texts.join(u'\t');
}

}  // namespace ZKNUtilityAdditions

namespace ZKNIndexPathAdditions {
qint64 section(const platform::IndexPath& path) { return path.indexAtPosition(0); }
qint64 row(const platform::IndexPath& path) { return path.length() == 1 ? platform::NotFound : path.indexAtPosition(1); }
platform::IndexPath indexPathForRow(qint64 row, qint64 section) { return {section, row}; }
}  // namespace ZKNIndexPathAdditions

namespace ZKNColorAdditions {
platform::Color colorWithARGB(quint32 argb) { return platform::Color::fromARGB32(argb); }
}  // namespace ZKNColorAdditions

namespace ZKNBundleAdditions {
QString fourComponentsBundleVersion() { return platform::Bundle::mainBundle().fourComponentsBundleVersion(); }
}  // namespace ZKNBundleAdditions

namespace {
// A missing entry gives the key itself, so that an untranslated text still
// says something.
QString lookUp(const QString& key, const QString& table) {
  if (key.isNull()) return QStringLiteral("");
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), table);
}
}  // namespace

QString ZKLocalizedString(const QString& key, const QString& /*comment*/) { return lookUp(key, QString()); }

QString ZKLocalizedDeviceString(const QString& key, const QString& table) {
  QString text = lookUp(key, table);
  const qsizetype at = text.indexOf(QStringLiteral("%device"));
  if (at >= 0) text.replace(at, 7, kZKDeviceName);
  return text;
}
