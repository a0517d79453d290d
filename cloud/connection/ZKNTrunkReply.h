#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// A trunk-room reply body, parsed: a status line and value lines (text
// mode) or a JSON document with titleData.status (JSON mode). Anything
// unreadable, a first field without a number included, has status 9999.
struct ZKNTrunkReply {
  static constexpr qint64 UnreadableStatus = 9999;

  qint64 status = 0;
  QString message;
  QStringList values;
  QVariant objects;  // JSON mode only

  static ZKNTrunkReply parse(const QByteArray& body, bool json);
};

// Reads the leading decimal number of a status field (blanks and a sign
// allowed before it), saturating; false when the field holds no number.
bool ZKNTrunkParseStatus(const QString& field, qint64* status);

// Strict UTF-8: false for any byte sequence that is not UTF-8.
bool ZKNTrunkDecodeUtf8(const QByteArray& bytes, QString* text);
