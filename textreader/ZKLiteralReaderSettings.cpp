/*
 * Maps the shared reader settings to their user-default keys and change notifications, and builds
 * the addresses for looking up a selected text. The key and the default host of a look-up service
 * come from two parallel switches. The address builder takes the host as an argument, so nothing
 * here reads or writes the defaults itself.
 */
#include "textreader/ZKLiteralReaderSettings.h"

#include <QUrl>

ZKLiteralSettingNames ZKLiteralSettingNamesOf(ZKLiteralIndexSetting setting) {
  switch (setting) {
    case ZKLiteralIndexSetting::FontSize:
      return {QStringLiteral("literal font size index"),
              QStringLiteral("literal window font size changed notification")};
    case ZKLiteralIndexSetting::Color:
      return {QStringLiteral("literal color index"),
              QStringLiteral("literal window color index changed notification")};
    case ZKLiteralIndexSetting::Margin:
      return {QStringLiteral("literal margin index"),
              QStringLiteral("literal window margin index changed notification")};
    case ZKLiteralIndexSetting::LineSpace:
      return {QStringLiteral("literal line space index"),
              QStringLiteral("literal window line space changed notification")};
    // The last enumerator leaves the switch for the return below it. A new enumerator without its
    // own case would also get the character space names.
    case ZKLiteralIndexSetting::CharacterSpace:
      break;
  }
  return {QStringLiteral("literal character space index"),
          QStringLiteral("literal window chanracter space changed notification")};
}

ZKLiteralSettingNames ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch which) {
  if (which == ZKLiteralDisplaySwitch::Hashira)
    return {QStringLiteral("literal reading hashira"),
            QStringLiteral("literal window reading hashira changed notification")};
  return {QStringLiteral("literal reading number"),
          QStringLiteral("literal window reading number changed notification")};
}

// The keys of Dictionary and Encyclopedia differ only by the word "search", so take care not to
// swap them.
QString ZKLiteralLookUpHostKey(ZKLiteralLookUp service) {
  switch (service) {
    case ZKLiteralLookUp::Web:
      return QStringLiteral("literal web search host");
    case ZKLiteralLookUp::Dictionary:
      return QStringLiteral("literal dictionary host");
    case ZKLiteralLookUp::Encyclopedia:
      break;
  }
  return QStringLiteral("literal dictionary search host");
}

QString ZKLiteralLookUpDefaultHost(ZKLiteralLookUp service) {
  switch (service) {
    case ZKLiteralLookUp::Web:
      return QStringLiteral("www.bing.com");
    case ZKLiteralLookUp::Dictionary:
      return QStringLiteral("dictionary.goo.ne.jp");
    case ZKLiteralLookUp::Encyclopedia:
      break;
  }
  return QStringLiteral("dic.search.yahoo.co.jp");
}

QString ZKLiteralLookUpURL(ZKLiteralLookUp service, const QString& host, const QString& text) {
  // Blanks around the host are dropped before the test, so a host of spaces counts as empty and
  // gives a null string.
  const QString h = host.trimmed();
  // A host is a name, never a path or a second address.
  if (h.isEmpty() || h.contains(QLatin1Char('/')) || h.contains(QLatin1Char('?')) ||
      h.contains(QLatin1Char('#')) || h.contains(QLatin1Char('@')))
    return QString();
  switch (service) {
    case ZKLiteralLookUp::Web:
      // One arg call fills both markers in a single pass, so percent sequences in an inserted
      // value, such as the %20 in the escaped form of "a b", are not taken for markers.
      return QStringLiteral("https://%1/search?q=%2")
          .arg(h, QString::fromLatin1(QUrl::toPercentEncoding(text)));
    case ZKLiteralLookUp::Dictionary:
      // The third argument names further characters to escape, so "a.b" goes into the path as
      // a%2Eb.
      return QStringLiteral("https://%1/srch/all/%2/m0u/")
          .arg(h, QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("."))));
    case ZKLiteralLookUp::Encyclopedia:
      break;
  }
  return QStringLiteral("https://%1/search?ei=UTF-8&p=%2")
      .arg(h, QString::fromLatin1(QUrl::toPercentEncoding(text)));
}
