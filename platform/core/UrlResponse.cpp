#include "platform/core/UrlResponse.h"

#include <QStringDecoder>

namespace platform {

namespace {

QString decodeUtf8OrLatin1(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8(bytes);
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  return s;
}

bool allDigits(QByteArrayView v) {
  if (v.isEmpty()) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits at `sep` outside double quotes (a backslash escapes inside them).
QList<QByteArray> splitOutsideQuotes(const QByteArray& s, char sep) {
  QList<QByteArray> parts;
  QByteArray current;
  bool quoted = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted && c == '\\' && i + 1 < s.size()) {
      current += c;
      current += s[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == sep && !quoted) {
      parts.append(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.append(current);
  return parts;
}

QByteArray unquote(QByteArray v) {
  v = v.trimmed();
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
  QByteArray out;
  for (qsizetype i = 1; i + 1 < v.size(); ++i) {
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

}  // namespace

UrlResponse::UrlResponse(QUrl url, int statusCode, HttpHeaderFields headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {
  const QByteArray length = valueForHttpHeaderField("Content-Length").trimmed();
  bool ok = false;
  const qint64 n = length.toLongLong(&ok);
  expectedContentLength_ = allDigits(length) && ok && n >= 0 ? n : -1;

  QString name = fileNameFromContentDisposition(valueForHttpHeaderField("Content-Disposition"));
  if (name.isEmpty()) name = url_.fileName(QUrl::FullyDecoded);
  suggestedFilename_ = safeFileName(name);
}

QByteArray UrlResponse::valueForHttpHeaderField(const QByteArray& field) const {
  for (const auto& [name, value] : headers_)
    if (name.compare(field, Qt::CaseInsensitive) == 0) return value;
  return {};
}

QString UrlResponse::mimeType() const {
  const QByteArray type = valueForHttpHeaderField("Content-Type");
  if (type.isNull()) return {};
  return QString::fromLatin1(type.split(';').first().trimmed().toLower());
}

QString UrlResponse::textEncodingName() const {
  const QList<QByteArray> parts = splitOutsideQuotes(valueForHttpHeaderField("Content-Type"), ';');
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const qsizetype eq = parts[i].indexOf('=');
    if (eq < 0) continue;
    if (parts[i].left(eq).trimmed().compare("charset", Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(unquote(parts[i].mid(eq + 1)));
  }
  return {};
}

std::optional<ContentRange> UrlResponse::contentRange() const {
  const QByteArray v = valueForHttpHeaderField("Content-Range");
  if (v.isNull()) return std::nullopt;
  return parseContentRange(v);
}

std::optional<ContentRange> UrlResponse::parseContentRange(const QByteArray& value) {
  const QByteArray v = value.trimmed();
  if (!v.startsWith("bytes ")) return std::nullopt;
  const QByteArray spec = v.mid(6).trimmed();
  const qsizetype slash = spec.indexOf('/');
  const qsizetype dash = spec.indexOf('-');
  if (slash < 0 || dash < 0 || dash > slash) return std::nullopt;
  const QByteArray first = spec.left(dash), last = spec.mid(dash + 1, slash - dash - 1), total = spec.mid(slash + 1);
  if (!allDigits(first) || !allDigits(last)) return std::nullopt;
  bool ok1 = false, ok2 = false;
  ContentRange r;
  r.first = first.toULongLong(&ok1);
  r.last = last.toULongLong(&ok2);
  if (!ok1 || !ok2 || r.first > r.last) return std::nullopt;
  if (total == "*") {
    r.total = -1;
  } else {
    bool ok = false;
    const qint64 t = total.toLongLong(&ok);
    if (!allDigits(total) || !ok || t < 0 || static_cast<quint64>(t) <= r.last) return std::nullopt;
    r.total = t;
  }
  return r;
}

QString UrlResponse::fileNameFromContentDisposition(const QByteArray& value) {
  if (value.isEmpty()) return {};
  QString plain, extended;
  const QList<QByteArray> params = splitOutsideQuotes(value, ';');
  for (qsizetype i = 1; i < params.size(); ++i) {  // the first item is the disposition type
    const qsizetype eq = params[i].indexOf('=');
    if (eq < 0) continue;
    const QByteArray key = params[i].left(eq).trimmed().toLower();
    const QByteArray raw = params[i].mid(eq + 1).trimmed();
    if (key == "filename*") {
      // charset'language'percent-encoded bytes
      const qsizetype q1 = raw.indexOf('\'');
      const qsizetype q2 = q1 < 0 ? -1 : raw.indexOf('\'', q1 + 1);
      if (q2 < 0) continue;
      const QByteArray charset = raw.left(q1).toLower();
      const QByteArray bytes = QByteArray::fromPercentEncoding(raw.mid(q2 + 1));
      extended = charset == "iso-8859-1" ? QString::fromLatin1(bytes) : decodeUtf8OrLatin1(bytes);
    } else if (key == "filename") {
      plain = decodeUtf8OrLatin1(unquote(raw));
    }
  }
  if (!extended.isEmpty()) return extended;
  if (!plain.isEmpty()) return plain;
  return {};
}

QString UrlResponse::safeFileName(const QString& name) {
  QString s = name;
  const qsizetype cut = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
  if (cut >= 0) s = s.mid(cut + 1);
  s.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  s = s.trimmed();
  if (s.isEmpty() || s == u"." || s == u"..") return QStringLiteral("Unknown");
  // A name longer than the file system takes could never be saved: shorten
  // the stem, keeping a short extension, at a character boundary.
  constexpr qsizetype maxBytes = 255;
  if (s.toUtf8().size() <= maxBytes) return s;
  const qsizetype dot = s.lastIndexOf(u'.');
  QString extension = dot > 0 && s.size() - dot <= 16 ? s.mid(dot) : QString();
  QString stem = s.left(s.size() - extension.size());
  const qsizetype budget = maxBytes - extension.toUtf8().size();
  qsizetype bytes = 0, keep = 0;
  while (keep < stem.size()) {
    const qsizetype units = stem.at(keep).isHighSurrogate() && keep + 1 < stem.size() ? 2 : 1;
    const qsizetype size = stem.mid(keep, units).toUtf8().size();
    if (bytes + size > budget) break;
    bytes += size;
    keep += units;
  }
  return stem.left(keep).trimmed() + extension;
}

}  // namespace platform
