// Download links, descriptors and action addresses are outside input. One
// input is read as all three: as a link under fixed test keys (and encoded
// by the store's rule, which must decode back to itself), as descriptor
// bytes with and without a host list, and as an action address.
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

#include "downloads/ZKNZkdl.h"
#include "library/ZKNBook.h"
#include "tests/downloads/ZkdlTestSupport.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void readDescriptor(const QByteArray& bytes, const QStringList& hosts) {
  const ZKNZkdlDescriptor descriptor = ZKNReadZkdlDescriptor(bytes, hosts);
  for (const ZKNZkdlRecord& record : descriptor.records) {
    check(ZKNBookIDIsValid(record.bookID));
    check(record.fileName.isEmpty() || ZKNFileNameIsValid(record.fileName));
    check(ZKNZkdlAddressAllowed(QUrl(record.bookURL, QUrl::StrictMode), hosts));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ZKNZkdlSettings settings = downloadtest::testZkdlSettings();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromLatin1(bytes);

  // As a received link, under both schemes.
  for (const QString& prefix : {QStringLiteral("zkdl://"), settings.secondSchemePrefix}) {
    const QString decoded = ZKNZkdl::decodedText(prefix + text, settings);
    const QUrl url = ZKNZkdl::decodeText(prefix + text, settings);
    check(decoded.isEmpty() != url.isValid());
    if (url.isValid()) {
      const QString scheme = url.scheme();
      check(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("action"));
    }
  }
  // What the store encodes comes back as it was, when it is an address at all.
  // The store's encoder takes a two-digit type code.
  const QString header =
      downloadtest::zkdlHeader(QStringLiteral("%1").arg(size ? data[0] % 24 : 0, 2, 10, QChar(u'0')));
  if (size >= 2 && !ZKNZkdl::magicString(header, settings).isEmpty()) {
    const QString link = downloadtest::encodeZkdl(header, bytes.mid(2), settings);
    const QString decoded = ZKNZkdl::decodedText(link, settings);
    check(decoded.isEmpty() || decoded == QString::fromLatin1(bytes.mid(2)));
    if (!decoded.isEmpty()) check(ZKNZkdlDescriptorRequestURL(QUrl(decoded, QUrl::StrictMode)).isValid() ||
                                  !decoded.startsWith(QLatin1String("http")));
  }

  readDescriptor(bytes, {});
  readDescriptor(bytes, {QStringLiteral("store.test")});

  const ZKNZkdlAction action = ZKNReadZkdlAction(QUrl(QStringLiteral("action://") + text, QUrl::StrictMode));
  for (auto it = action.parameters.cbegin(); it != action.parameters.cend(); ++it)
    (void)ZKNZkdlActionList(it.value());
  return 0;
}
