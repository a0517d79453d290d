#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <vector>

// Deployment settings of download links. None is built in: all default to
// empty, and then no link decodes.
struct ZKNZkdlSettings {
  // Key texts by type code: index 0..7 for codes 1..8, index 8 for code 23.
  std::array<QString, 9> keys;
  // The store's own link scheme prefix (e.g. "org.example.zkdl://"); empty: none.
  QString secondSchemePrefix;
  // Hosts a descriptor and its books may come from; empty: see storeHosts().
  QStringList storeHosts;

  static ZKNZkdlSettings shared();
  static void setShared(const ZKNZkdlSettings& settings);
};

// One received download link. It is held as text: a link's body is one
// long run of hex digits, which a URL parser refuses as a host name.
class ZKNZkdl {
 public:
  static constexpr qsizetype HeaderLength = 18;
  static constexpr qsizetype KeyStreamLength = 32;

  explicit ZKNZkdl(QString encodedURL, ZKNZkdlSettings settings = ZKNZkdlSettings::shared())
      : encodedURL_(std::move(encodedURL)), settings_(std::move(settings)) {}
  explicit ZKNZkdl(const QUrl& encodedURL, ZKNZkdlSettings settings = ZKNZkdlSettings::shared())
      : ZKNZkdl(encodedURL.toString(QUrl::FullyEncoded), std::move(settings)) {}
  const QString& encodedURL() const { return encodedURL_; }
  // The decoded address (http, https or "action"), or an invalid URL.
  QUrl decodeURL() const;
  // The same over the link's text.
  static QUrl decodeText(const QString& link, const ZKNZkdlSettings& settings);
  // The decoded address as it was written (a URL folds the host's case),
  // checked as decodeText checks it; empty when it does not decode.
  static QString decodedText(const QString& link, const ZKNZkdlSettings& settings);
  // The key of the header's type code; null when the header is not 18
  // characters long or its code has no key.
  QString magicStringWithPrefix(const QString& header) const { return magicString(header, settings_); }
  static QString magicString(const QString& header, const ZKNZkdlSettings& settings);
  // The type code in a header's characters 5 and 6, read like atoi.
  static int typeCode(const QString& header);

 private:
  QString encodedURL_;
  ZKNZkdlSettings settings_;
};

// Whether a descriptor or book address is http(s) with a host on the list
// (any host while the list is empty).
bool ZKNZkdlAddressAllowed(const QUrl& url, const QStringList& hosts);

// The descriptor request of a decoded link: "filetype=zknx" joined with
// "&", or with "?" when the address has no query.
QUrl ZKNZkdlDescriptorRequestURL(const QUrl& decoded);

// One book record of a descriptor.
struct ZKNZkdlRecord {
  QString bookName;
  QString bookID;
  QString bookURL;
  QString fileName;  // empty when the address ends in no valid file name
};

// A descriptor as read: the records before the first error or bad record
// (short ID line, invalid book ID, refused book address).
struct ZKNZkdlDescriptor {
  std::vector<ZKNZkdlRecord> records;
  bool stopped = false;
  bool hasError = false;  // an "XERR:" record
  QString errorMessage;
};

// Reads Shift_JIS descriptor bytes; nothing for bytes that are not Shift_JIS.
ZKNZkdlDescriptor ZKNReadZkdlDescriptor(const QByteArray& data, const QStringList& hosts);

// An action address: its name (the host) and query items, values left encoded.
struct ZKNZkdlAction {
  QString name;
  QHash<QString, QString> parameters;
  QString value(const QString& key) const { return parameters.value(key); }
  bool has(const QString& key) const { return parameters.contains(key); }
};
ZKNZkdlAction ZKNReadZkdlAction(const QUrl& url);
// A list value's entries, split at the encoded tab "%09".
QStringList ZKNZkdlActionList(const QString& value);
