/*
 * Turns received download links into addresses and reads what those addresses bring. A link's
 * prefix is cut off, its header picks a key, and the hex body is XORed with a stream made from
 * that key and header; the result must parse as an http, https or action URL. An http(s) address
 * can then become a descriptor request, whose answer is read into book records, while an action
 * address is split into a name and parameters. The functions share no state but the process-wide
 * settings, which are copied in and out under a mutex.
 */
#include "downloads/ZKNZkdl.h"

#include <mutex>

#include "foundation/ZKNEncodings.h"
#include "library/ZKNBook.h"
#include "platform/core/Strings.h"

namespace {
std::mutex& settingsMutex() {
  static std::mutex mutex;
  return mutex;
}
ZKNZkdlSettings& settingsStore() {
  static ZKNZkdlSettings settings;
  return settings;
}
const QString kPrefix = QStringLiteral("zkdl://");

// -1 means no slot. magicString tests for it before the cast to size_t, where it would index far
// outside the key array.
int keyIndex(int code) {
  if (code >= 1 && code <= 8) return code - 1;
  if (code == 23) return 8;
  return -1;
}
}  // namespace

// Gives a copy made under the lock, so a caller keeps one consistent set even when setShared runs
// meanwhile.
ZKNZkdlSettings ZKNZkdlSettings::shared() {
  std::lock_guard lock(settingsMutex());
  return settingsStore();
}

void ZKNZkdlSettings::setShared(const ZKNZkdlSettings& settings) {
  std::lock_guard lock(settingsMutex());
  settingsStore() = settings;
}

// Skips spaces, takes one sign, then digits up to the first other character: "07" gives 7, " 3"
// gives 3, "2x" gives 2, and a field without digits gives 0. Two characters cannot overflow the
// int.
int ZKNZkdl::typeCode(const QString& header) {
  if (header.size() < 6) return 0;
  const QString field = header.mid(4, 2);
  qsizetype i = 0;
  while (i < field.size() && field.at(i).isSpace()) ++i;
  int sign = 1;
  if (i < field.size() && (field.at(i) == u'+' || field.at(i) == u'-')) {
    if (field.at(i) == u'-') sign = -1;
    ++i;
  }
  int value = 0;
  for (; i < field.size(); ++i) {
    const char16_t c = field.at(i).unicode();
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
  }
  return sign * value;
}

QString ZKNZkdl::magicString(const QString& header, const ZKNZkdlSettings& settings) {
  if (header.size() != HeaderLength) return {};
  const int index = keyIndex(typeCode(header));
  if (index < 0 || settings.keys[size_t(index)].isEmpty()) return {};
  return settings.keys[size_t(index)];
}

QUrl ZKNZkdl::decodeURL() const { return decodeText(encodedURL_, settings_); }

QUrl ZKNZkdl::decodeText(const QString& link, const ZKNZkdlSettings& settings) {
  const QString text = decodedText(link, settings);
  return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

QString ZKNZkdl::decodedText(const QString& link, const ZKNZkdlSettings& settings) {
  QString rest;
  if (link.startsWith(kPrefix)) {
    rest = link.mid(kPrefix.size());
  } else if (!settings.secondSchemePrefix.isEmpty() && link.startsWith(settings.secondSchemePrefix)) {
    rest = link.mid(settings.secondSchemePrefix.size());
  } else {
    return {};
  }
  // At least one character must follow the header.
  if (rest.size() <= HeaderLength) return {};
  const QString header = rest.left(HeaderLength);
  const QString key = magicString(header, settings);
  if (key.isEmpty()) return {};
  // The stream is the hash's 32 hex characters taken as bytes, not its 16 raw bytes. As the header
  // is hashed too, links under one key but with different headers get different streams.
  const QByteArray stream = ZKNCryptAdditions::MD5HashHex(key + header).toLatin1();
  if (stream.size() != KeyStreamLength) return {};
  QByteArray plain = ZKNBinHexAdditions::BinHexData(rest.mid(HeaderLength));
  if (plain.isEmpty()) return {};
  // The stream repeats, so bytes 0 and 32 both meet its first character. One result of 0x80 or
  // above refuses the whole link, which leaves pure ASCII for fromLatin1.
  for (qsizetype i = 0; i < plain.size(); ++i) {
    plain[i] = char(quint8(plain[i]) ^ quint8(stream[i % KeyStreamLength]));
    if (quint8(plain[i]) >= 0x80) return {};
  }
  const QString text = QString::fromLatin1(plain);
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https") && scheme != QStringLiteral("action"))
    return {};
  return text;
}

bool ZKNZkdlAddressAllowed(const QUrl& url, const QStringList& hosts) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return false;
  if (url.host().isEmpty()) return false;
  if (hosts.isEmpty()) return true;
  // The whole host must match: a subdomain of a listed host is refused.
  return hosts.contains(url.host(), Qt::CaseInsensitive);
}

QUrl ZKNZkdlDescriptorRequestURL(const QUrl& decoded) {
  QString text = decoded.toString(QUrl::FullyEncoded);
  text += decoded.hasQuery() ? QStringLiteral("&filetype=zknx") : QStringLiteral("?filetype=zknx");
  return QUrl(text, QUrl::StrictMode);
}

ZKNZkdlDescriptor ZKNReadZkdlDescriptor(const QByteArray& data, const QStringList& hosts) {
  ZKNZkdlDescriptor descriptor;
  const QString text = platform::decodeShiftJIS(data);
  if (text.isNull()) return descriptor;
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // Three lines make a record: name, ID line, address. Integer division drops a remainder, such as
  // the empty line after a closing CRLF: 7 lines give 2 records.
  const qsizetype count = lines.size() / 3;
  for (qsizetype r = 0; r < count; ++r) {
    const QString& name = lines.at(r * 3);
    const QString& second = lines.at(r * 3 + 1);
    const QString& third = lines.at(r * 3 + 2);
    // Tested before the ID, because an error record carries its message where the ID line would
    // be.
    if (third.startsWith(QStringLiteral("XERR:")) || third.startsWith(QStringLiteral("xerr:"))) {
      descriptor.stopped = descriptor.hasError = true;
      descriptor.errorMessage = second;
      break;
    }
    const QString bookID =
        second.size() >= 80 ? ZKNBinHexAdditions::BinHex(ZKNBinHexAdditions::BinHex(second.left(80))) : QString();
    const QUrl bookURL(third, QUrl::StrictMode);
    if (!ZKNBookIDIsValid(bookID) || !ZKNZkdlAddressAllowed(bookURL, hosts)) {
      descriptor.stopped = true;
      break;
    }
    ZKNZkdlRecord record{name, bookID, third, {}};
    // Decoded before the split, so an encoded slash separates too. An unfit last segment leaves
    // fileName empty but keeps the record.
    const QString path = bookURL.path(QUrl::FullyDecoded);
    const QString last = path.mid(path.lastIndexOf(u'/') + 1);
    if (ZKNFileNameIsValid(last)) record.fileName = last;
    descriptor.records.push_back(std::move(record));
  }
  return descriptor;
}

ZKNZkdlAction ZKNReadZkdlAction(const QUrl& url) {
  ZKNZkdlAction action;
  if (!url.isValid() || url.scheme() != QStringLiteral("action")) return action;
  action.name = url.host();
  const QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
  for (const QString& item : items) {
    const QStringList parts = item.split(u'=');
    // Drops items without "=", also the single empty item that an empty query splits into. A
    // repeated key keeps its last value.
    if (parts.size() < 2) continue;
    action.parameters.insert(parts.at(0), parts.at(1));
  }
  return action;
}

QStringList ZKNZkdlActionList(const QString& value) {
  // Needed because splitting an empty string would give one empty entry.
  if (value.isEmpty()) return {};
  return value.split(QStringLiteral("%09"));
}
