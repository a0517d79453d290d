#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointF>
#include <QTimeZone>

#include "platform/core/FileManager.h"
#include "platform/core/PropertyList.h"
#include "support/TestEnvironment.h"
#include "tests/support/QtPrinters.h"

using platform::Error;
using platform::PropertyList;

namespace {

QVariantMap sample() {
  QVariantList list{QStringLiteral("日本語"), qint64(-5), 2.5, true, QByteArray()};
  return {
      {QStringLiteral("string"), QStringLiteral("text with <&> and \"quotes\"")},
      {QStringLiteral("int"), qint64(9223372036854775807)},
      {QStringLiteral("negative"), qint64(-1234567890123)},
      {QStringLiteral("real"), 0.1},
      {QStringLiteral("yes"), true},
      {QStringLiteral("no"), false},
      {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
      {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1478563200123, QTimeZone::utc())},
      {QStringLiteral("list"), list},
      {QStringLiteral("nested"),
       QVariantMap{{QStringLiteral("empty"), QVariantMap()}, {QStringLiteral("k"), 1}}},
  };
}

void expectSameAsSample(const QVariant& read) {
  ASSERT_EQ(read.typeId(), QMetaType::QVariantMap);
  const QVariantMap m = read.toMap();
  const QVariantMap s = sample();
  EXPECT_EQ(m.keys(), s.keys());
  EXPECT_EQ(m.value(QStringLiteral("string")).toString(), s.value(QStringLiteral("string")).toString());
  EXPECT_EQ(m.value(QStringLiteral("int")).toLongLong(), 9223372036854775807);
  EXPECT_EQ(m.value(QStringLiteral("negative")).toLongLong(), -1234567890123);
  EXPECT_EQ(m.value(QStringLiteral("real")).toDouble(), 0.1);
  EXPECT_EQ(m.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
  EXPECT_TRUE(m.value(QStringLiteral("yes")).toBool());
  EXPECT_FALSE(m.value(QStringLiteral("no")).toBool());
  EXPECT_EQ(m.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(m.value(QStringLiteral("date")).typeId(), QMetaType::QDateTime);
  EXPECT_EQ(m.value(QStringLiteral("date")).toDateTime().toSecsSinceEpoch(), 1478563200);
  const QVariantList list = m.value(QStringLiteral("list")).toList();
  ASSERT_EQ(list.size(), 5);
  EXPECT_EQ(list[0].toString(), QStringLiteral("日本語"));
  EXPECT_EQ(list[1].toLongLong(), -5);
  EXPECT_EQ(list[2].toDouble(), 2.5);
  EXPECT_EQ(list[4].typeId(), QMetaType::QByteArray);
  EXPECT_TRUE(list[4].toByteArray().isEmpty());
  const QVariantMap nested = m.value(QStringLiteral("nested")).toMap();
  EXPECT_EQ(nested.value(QStringLiteral("empty")).typeId(), QMetaType::QVariantMap);
  EXPECT_EQ(nested.value(QStringLiteral("k")).toLongLong(), 1);
}

}  // namespace

TEST(PropertyList, RoundTripsBothFormats) {
  for (auto format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
    Error error;
    const QByteArray bytes = PropertyList::toData(sample(), format, &error);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(error.isNull());
    if (format == PropertyList::Format::Binary)
      EXPECT_TRUE(bytes.startsWith("bplist00"));
    else
      EXPECT_TRUE(bytes.contains("<plist"));
    expectSameAsSample(PropertyList::fromData(bytes, &error));
    EXPECT_TRUE(error.isNull());
  }
}

TEST(PropertyList, ReadsXmlWrittenElsewhere) {
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>zkn cloud cache compact</key>
	<true/>
	<key>NSWindow Frame main</key>
	<string>{{10, 20}, {300, 400}}</string>
	<key>count</key>
	<integer>-3</integer>
	<key>when</key>
	<date>2016-11-08T00:00:00Z</date>
	<key>blob</key>
	<data>AAH/</data>
	<key>books</key>
	<array><string>A</string><real>1.5</real></array>
</dict>
</plist>
)";
  const QVariantMap m = PropertyList::fromData(xml).toMap();
  EXPECT_TRUE(m.value(QStringLiteral("zkn cloud cache compact")).toBool());
  EXPECT_EQ(m.value(QStringLiteral("NSWindow Frame main")).toString(),
            QStringLiteral("{{10, 20}, {300, 400}}"));
  EXPECT_EQ(m.value(QStringLiteral("count")).toLongLong(), -3);
  EXPECT_EQ(m.value(QStringLiteral("when")).toDateTime().toSecsSinceEpoch(), 1478563200);
  EXPECT_EQ(m.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(m.value(QStringLiteral("books")).toList().size(), 2);
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList) {
  Error error;
  for (const QByteArray& bad : {QByteArray(), QByteArray("hello"), QByteArray("bplist00\x01\x02", 10),
                                QByteArray("<plist><dict><key>a</key></plist>")}) {
    EXPECT_FALSE(PropertyList::fromData(bad, &error).isValid()) << bad.toStdString();
    EXPECT_EQ(error.code(), platform::PropertyListReadCorruptError);
  }
  EXPECT_TRUE(PropertyList::toData(QVariantMap{{QStringLiteral("p"), QVariant::fromValue(QPointF(1, 2))}},
                                   PropertyList::Format::Binary, &error)
                  .isNull());
  EXPECT_EQ(error.code(), platform::PropertyListWriteInvalidError);
  EXPECT_TRUE(PropertyList::toData(QVariant(), PropertyList::Format::XML, &error).isNull());
}

TEST(PropertyList, FilesAreWrittenAtomically) {
  const QString dir = QString::fromStdString(zktest::makeTempDir("plist").string());
  const QString path = dir + QStringLiteral("/BookActions.plist");
  Error error;
  ASSERT_TRUE(PropertyList::writeFile(sample(), path, PropertyList::Format::Binary, &error, 0600));
  expectSameAsSample(PropertyList::readFile(path, &error));
  ASSERT_TRUE(PropertyList::writeFile(QVariantList{1, 2}, path, PropertyList::Format::XML, &error));
  EXPECT_EQ(PropertyList::readFile(path).toList().size(), 2);
  EXPECT_EQ(platform::FileManager::defaultManager().contentsOfDirectoryAtPath(dir),
            QStringList{"BookActions.plist"});
  EXPECT_FALSE(PropertyList::readFile(dir + QStringLiteral("/missing.plist"), &error).isValid());
  EXPECT_EQ(error.code(), platform::FileReadNoSuchFileError);
}
