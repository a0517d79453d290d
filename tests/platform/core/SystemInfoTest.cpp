#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "platform/core/SystemInfo.h"

using platform::OperatingSystemVersion;
using platform::SystemInfo;

TEST(SystemInfo, CpuTypeCodes) {
  struct Case {
    const char16_t* machine;
    qint32 type;
    qint32 subType;
  } cases[] = {
      {u"x86_64", 16777223, 3}, {u"i686", 7, 3},      {u"i386", 7, 3},  {u"aarch64", 16777228, 0},
      {u"armv7l", 12, 9},       {u"armv6l", 12, 6},   {u"arm", 12, 0},  {u"ppc64le", 16777234, 0},
      {u"riscv64", -1, 0},      {u"i786", -1, 0},     {u"", -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemInfo::cpuTypeForMachine(c.machine), c.type) << QString::fromUtf16(c.machine).toStdString();
    EXPECT_EQ(SystemInfo::cpuSubTypeForMachine(c.machine), c.subType) << QString::fromUtf16(c.machine).toStdString();
  }
  // This machine: the answer follows the build's architecture.
  if (QSysInfo::currentCpuArchitecture() == u"x86_64") {
    EXPECT_EQ(SystemInfo::cpuType(), 16777223);
  }
  if (QSysInfo::currentCpuArchitecture() == u"arm64") {
    EXPECT_EQ(SystemInfo::cpuType(), 16777228);
  }
}

TEST(SystemInfo, ComputerNameFromMachineInfo) {
  EXPECT_EQ(SystemInfo::prettyHostNameFromMachineInfo("PRETTY_HOSTNAME=\"Reading Room\"\nCHASSIS=laptop\n"),
            QStringLiteral("Reading Room"));
  EXPECT_EQ(SystemInfo::prettyHostNameFromMachineInfo("CHASSIS=desktop\nPRETTY_HOSTNAME='Ann\\'s'\n"),
            QStringLiteral("Ann\\s"));  // no escapes inside single quotes
  EXPECT_EQ(SystemInfo::prettyHostNameFromMachineInfo("PRETTY_HOSTNAME=Kid\\'s\\ PC\n"), QStringLiteral("Kid's PC"));
  EXPECT_EQ(SystemInfo::prettyHostNameFromMachineInfo("PRETTY_HOSTNAME=\"\u7530\u4e2d\u306ePC\"\n"),
            QStringLiteral("\u7530\u4e2d\u306ePC"));
  EXPECT_TRUE(SystemInfo::prettyHostNameFromMachineInfo("CHASSIS=vm\n").isNull());
  EXPECT_TRUE(SystemInfo::prettyHostNameFromMachineInfo("PRETTY_HOSTNAME=\"\"\n").isNull());
  EXPECT_TRUE(SystemInfo::prettyHostNameFromMachineInfo({}).isNull());
  // Never empty on a machine with a host name.
  if (!QSysInfo::machineHostName().isEmpty()) {
    EXPECT_FALSE(SystemInfo::computerName().isEmpty());
  }
}

TEST(SystemInfo, ModelFromFirstReadableFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("product_name", "ThinkPad X13 Gen 2\n");
  write("blank", "  \n");
  write("dt_model", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31));
  const QString missing = dir.filePath("missing");
  EXPECT_EQ(SystemInfo::modelFromFiles({dir.filePath("product_name"), dir.filePath("dt_model")}), QStringLiteral("ThinkPad X13 Gen 2"));
  EXPECT_EQ(SystemInfo::modelFromFiles({missing, dir.filePath("blank"), dir.filePath("dt_model")}),
            QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"));
  EXPECT_TRUE(SystemInfo::modelFromFiles({missing, dir.filePath("blank")}).isNull());
  const QString model = SystemInfo::machineModel();  // may be null in a container
  EXPECT_FALSE(!model.isNull() && model.isEmpty());
}

TEST(SystemInfo, OperatingSystemVersion) {
  EXPECT_EQ(SystemInfo::parseVersion(u"12"), (OperatingSystemVersion{12, 0, 0}));
  EXPECT_EQ(SystemInfo::parseVersion(u"22.04"), (OperatingSystemVersion{22, 4, 0}));
  EXPECT_EQ(SystemInfo::parseVersion(u"6.1.0-18-amd64"), (OperatingSystemVersion{6, 1, 0}));
  EXPECT_EQ(SystemInfo::parseVersion(u"5.15.153.1-microsoft"), (OperatingSystemVersion{5, 15, 153}));
  EXPECT_EQ(SystemInfo::parseVersion(u"rolling"), (OperatingSystemVersion{}));
  EXPECT_EQ(SystemInfo::parseVersion(u""), (OperatingSystemVersion{}));
  EXPECT_GT(SystemInfo::operatingSystemVersion().majorVersion, 0);
  EXPECT_FALSE(SystemInfo::operatingSystemVersionString().isEmpty());
}
