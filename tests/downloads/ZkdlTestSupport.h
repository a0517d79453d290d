#pragma once

// Test keys for download links and the encoder of the store's side.

#include <QString>
#include <QUrl>

#include "downloads/ZKNZkdl.h"
#include "foundation/ZKNEncodings.h"

namespace downloadtest {

inline ZKNZkdlSettings testZkdlSettings() {
  ZKNZkdlSettings settings;
  const int lengths[9] = {9, 8, 11, 13, 12, 11, 12, 12, 14};
  for (int i = 0; i < 9; ++i) settings.keys[size_t(i)] = QString(lengths[i], QChar(u'a' + i));
  settings.secondSchemePrefix = QStringLiteral("org.example.zkdl://");
  return settings;
}

// A header whose characters 5 and 6 are `code` (two characters).
inline QString zkdlHeader(const QString& code) { return QStringLiteral("abcd") + code + QStringLiteral("efghijklmnop"); }

// The link of `plain` under the header's key, as hex digit pairs.
inline QString encodeZkdl(const QString& header, const QByteArray& plain, const ZKNZkdlSettings& settings,
                       const QString& prefix = QStringLiteral("zkdl://"), const QString& tail = {}) {
  const QByteArray stream =
      ZKNCryptAdditions::MD5HashHex(ZKNZkdl::magicString(header, settings) + header).toLatin1();
  QByteArray cipher = plain;
  for (qsizetype i = 0; i < cipher.size(); ++i) cipher[i] = char(cipher[i] ^ stream.at(i % 32));
  return prefix + header + QString::fromLatin1(cipher.toHex()) + tail;
}

// A descriptor's second line: the book ID hex-encoded twice.
inline QString zkdlIDLine(const QString& bookID) {
  return QString::fromLatin1(QString::fromLatin1(bookID.toLatin1().toHex()).toLatin1().toHex());
}

}  // namespace downloadtest
