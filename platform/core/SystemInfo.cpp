#include "platform/core/SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

namespace platform {

namespace {

constexpr qint32 kArch64 = 0x01000000;
constexpr qint32 kCpuX86 = 7;
constexpr qint32 kCpuArm = 12;
constexpr qint32 kCpuPowerPC = 18;

QString unameMachine() {
  struct utsname u {};
  if (uname(&u) != 0) return {};
  return QString::fromLatin1(u.machine);
}

// Small system files only; anything larger is not what we are looking for.
QByteArray readSmallFile(const QString& path, qint64 limit = 64 * 1024) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(limit);
}

bool isI386Family(QStringView m) {
  return m.size() == 4 && m[0] == u'i' && m[1] >= u'3' && m[1] <= u'6' && m.mid(2) == u"86";
}

// Undoes shell-style quoting of one machine-info value.
QString unquote(QStringView v) {
  QString out;
  QChar quote;
  for (qsizetype i = 0; i < v.size(); ++i) {
    const QChar c = v[i];
    if (quote.isNull() && (c == u'"' || c == u'\'')) {
      quote = c;
    } else if (!quote.isNull() && c == quote) {
      quote = QChar();
    } else if (c == u'\\' && quote != u'\'' && i + 1 < v.size()) {
      out += v[++i];
    } else if (quote.isNull() && c == u'#') {
      break;
    } else {
      out += c;
    }
  }
  return out.trimmed();
}

}  // namespace

qint32 SystemInfo::cpuTypeForMachine(QStringView m) {
  if (m == u"x86_64" || m == u"amd64") return kCpuX86 | kArch64;
  if (isI386Family(m)) return kCpuX86;
  if (m == u"aarch64" || m == u"arm64" || m == u"aarch64_be") return kCpuArm | kArch64;
  if (m.startsWith(u"arm")) return kCpuArm;
  if (m == u"ppc64" || m == u"ppc64le") return kCpuPowerPC | kArch64;
  if (m == u"ppc") return kCpuPowerPC;
  return -1;
}

qint32 SystemInfo::cpuSubTypeForMachine(QStringView m) {
  if (m == u"x86_64" || m == u"amd64" || isI386Family(m)) return 3;  // "all" subtype of x86
  if (m.startsWith(u"armv7")) return 9;
  if (m.startsWith(u"armv6")) return 6;
  return 0;
}

qint32 SystemInfo::cpuType() { return cpuTypeForMachine(unameMachine()); }

qint32 SystemInfo::cpuSubType() { return cpuSubTypeForMachine(unameMachine()); }

QString SystemInfo::prettyHostNameFromMachineInfo(const QByteArray& contents) {
  QString name;
  const QStringList lines = QString::fromUtf8(contents).split(u'\n');
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (!line.startsWith(u"PRETTY_HOSTNAME=")) continue;
    name = unquote(QStringView(line).mid(16));  // the last assignment wins, as in a shell
  }
  if (name.isEmpty()) return {};
  return name;
}

QString SystemInfo::computerName() {
  QString name = prettyHostNameFromMachineInfo(readSmallFile(QStringLiteral("/etc/machine-info")));
  if (name.isEmpty()) name = QSysInfo::machineHostName();
  if (name.isEmpty()) return {};
  return name;
}

QString SystemInfo::modelFromFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    QByteArray bytes = readSmallFile(path, 4096);
    // The device tree stores a terminating zero; sysfs adds a line feed.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    const QString model = QString::fromUtf8(bytes).trimmed();
    if (!model.isEmpty()) return model;
  }
  return {};
}

QString SystemInfo::machineModel() {
  return modelFromFiles({QStringLiteral("/sys/class/dmi/id/product_name"), QStringLiteral("/sys/firmware/devicetree/base/model"),
                         QStringLiteral("/proc/device-tree/model")});
}

OperatingSystemVersion SystemInfo::parseVersion(QStringView text) {
  OperatingSystemVersion v;
  static const QRegularExpression leading(QStringLiteral("^\\s*(\\d{1,9})(?:\\.(\\d{1,9}))?(?:\\.(\\d{1,9}))?"));
  const auto m = leading.match(text);
  if (!m.hasMatch()) return v;
  v.majorVersion = m.captured(1).toLongLong();
  v.minorVersion = m.captured(2).toLongLong();
  v.patchVersion = m.captured(3).toLongLong();
  return v;
}

OperatingSystemVersion SystemInfo::operatingSystemVersion() {
  const OperatingSystemVersion distribution = parseVersion(QSysInfo::productVersion());
  if (distribution.majorVersion > 0) return distribution;
  return parseVersion(QSysInfo::kernelVersion());
}

QString SystemInfo::operatingSystemVersionString() { return QSysInfo::prettyProductName(); }

}  // namespace platform
