// Arbitrary bytes as a server's header block ("Name: value" lines after a
// status number) assembled into a response, as the downloads read one: the
// saved file's name is always one safe path component that the file system
// takes, and a content range is always ordered inside its total.
#include <QByteArray>
#include <QList>
#include <QUrl>

#include "platform/core/UrlResponse.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const QByteArray block(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QByteArray> lines = block.split('\n');
  const int status = lines.isEmpty() ? 200 : lines.first().trimmed().toInt();
  platform::HttpHeaderFields headers;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon <= 0) continue;
    headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
  }
  const platform::UrlResponse response(QUrl(QStringLiteral("https://store.test/books/a%20b/book.zknx")), status,
                                       headers);
  const QString name = response.suggestedFilename();
  check(!name.isEmpty() && name != u"." && name != u"..");
  check(!name.contains(u'/') && !name.contains(u'\\'));
  check(name.toUtf8().size() <= 255);
  for (const QChar c : name) check(c.unicode() >= 0x20 && c.unicode() != 0x7F);
  check(response.expectedContentLength() >= -1);
  (void)response.mimeType();
  (void)response.textEncodingName();
  if (const auto range = response.contentRange()) {
    check(range->first <= range->last);
    check(range->total == -1 || quint64(range->total) > range->last);
  }
  return 0;
}
