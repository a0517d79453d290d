#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

struct OperatingSystemVersion {
  qint64 majorVersion = 0;
  qint64 minorVersion = 0;
  qint64 patchVersion = 0;
  bool operator==(const OperatingSystemVersion&) const = default;
};

// What the application asks about the machine it runs on. Each answer is read
// when asked; callers that want one reading cache it themselves.
class SystemInfo {
public:
  // Processor type and subtype in the numbering the application compares
  // against: x86-64 16777223, 64-bit Arm 16777228 (Arm 12 with the 64-bit
  // flag 0x01000000), 32-bit Arm 12, 32-bit x86 7; -1 for an unknown machine.
  static qint32 cpuType();
  static qint32 cpuSubType();

  // The user-visible computer name: the pretty host name of
  // /etc/machine-info when one is set, else the host name; null when neither.
  static QString computerName();

  // The machine's model: the firmware's product name
  // (/sys/class/dmi/id/product_name), else the device-tree model (Arm
  // boards); null when neither is readable.
  static QString machineModel();

  // The distribution's version (VERSION_ID of os-release), else the kernel's;
  // missing parts are 0.
  static OperatingSystemVersion operatingSystemVersion();
  // A readable name with version, such as "Debian GNU/Linux 12 (bookworm)".
  static QString operatingSystemVersionString();

  // The pure steps behind the answers above.
  static qint32 cpuTypeForMachine(QStringView machine);
  static qint32 cpuSubTypeForMachine(QStringView machine);
  static QString prettyHostNameFromMachineInfo(const QByteArray& contents);
  static QString modelFromFiles(const QStringList& paths);
  static OperatingSystemVersion parseVersion(QStringView text);
};

}  // namespace platform
