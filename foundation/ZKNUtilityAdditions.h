#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/core/Date.h"
#include "platform/core/IndexPath.h"
#include "platform/graphics/Color.h"

// String, date and collection helpers of the application side. Date texts
// and conversions use the zone that ZKNFoundation chooses.

namespace ZKNUtilityAdditions {

// A new UUID in the platform's 36-character text form.
QString UUID();

// "yyyy/MM/dd", "yyyy/MM/dd HH:mm:ss" and "yyyyMMddHHmmss" of now. Seconds
// are truncated, so a text never shows ":60".
QString today();
QString todayTime();
QString todayTimeNotSeparated();
// The same forms of a given absolute time.
QString dateText(platform::TimeInterval time);
QString dateTimeText(platform::TimeInterval time);
QString compactDateTimeText(platform::TimeInterval time);

// Midnight of "y/m/d" in the chosen zone; 0 unless the text has exactly
// three parts. Month and day are read as signed 8-bit fields.
platform::TimeInterval absoluteTime(const QString& s);

// -1 when `s`'s "y/m/d h:m:s" is strictly earlier than `other`'s, else 0.
// A missing `other` (not a string) also gives 0.
int dateTimeCompare(const QString& s, const QVariant& other);

QStringList componentsSeparatedByTab(const QString& s);
// Only at the two-character "\r\n"; a lone "\n" stays in its part.
QStringList componentsSeparatedByCRLF(const QString& s);

// UTF-8 percent escapes, also of ":/?#[]@!$&'()*+,;=".
QString stringByAddingPercentEscapes(const QString& s);
// %hh escapes decoded to bytes and read as Shift_JIS: bad hex digits count 0,
// a trailing "%h" gives the high half alone, a non-ASCII character gives a
// byte 0, and the text stops at its first byte 0. Null for an empty text or
// bytes that are not Shift_JIS.
QString stringByReplacingPercentEscapesUsingShiftJIS(const QString& s);
QString stringByDeletingCRLF(const QString& s);
// The part before the first blank (all of it when there is none).
QString stringByDeletingSpaceSuffix(const QString& s);

// The elements' texts joined with tabs.
QString componentsJoinedByTab(const QVariantList& list);
QString componentsJoinedByTab(const QStringList& list);

}  // namespace ZKNUtilityAdditions

namespace ZKNIndexPathAdditions {
// Position 0; NotFound for an empty path.
qint64 section(const platform::IndexPath& path);
// Position 1; NotFound for a one-index path or beyond the end.
qint64 row(const platform::IndexPath& path);
platform::IndexPath indexPathForRow(qint64 row, qint64 section);
}  // namespace ZKNIndexPathAdditions

namespace ZKNColorAdditions {
// 0xAARRGGBB as a device-RGB colour.
platform::Color colorWithARGB(quint32 argb);
}  // namespace ZKNColorAdditions

namespace ZKNBundleAdditions {
// The main bundle's version with exactly four dot-separated parts; a bundle
// without a version answers "0.0.0.0".
QString fourComponentsBundleVersion();
}  // namespace ZKNBundleAdditions

// The main bundle's text of `key` in the default table; the key itself when
// missing. The comment is for translators only.
QString ZKLocalizedString(const QString& key, const QString& comment = {});
// The text of `key` in `table` (the key when missing), with the first "%device"
// replaced by the name of this kind of computer.
QString ZKLocalizedDeviceString(const QString& key, const QString& table);
// What "%device" stands for.
inline const QString kZKDeviceName = QStringLiteral("Linux");
