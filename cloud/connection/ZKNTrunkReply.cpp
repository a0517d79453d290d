/*
 * Turns a reply body into status, message, values and objects, with one parser for text and one
 * for JSON behind a single entry point. Both report a failure through the unreadable status, so
 * callers check the status before they rely on the rest.
 */
#include "cloud/connection/ZKNTrunkReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringDecoder>
#include <cmath>
#include <limits>

// "  12abc" gives 12 and "-7" gives -7; "abc" or a lone "-" returns false and leaves *status
// untouched.
bool ZKNTrunkParseStatus(const QString& field, qint64* status) {
  qsizetype i = 0;
  const qsizetype n = field.size();
  while (i < n && field.at(i) == u' ') ++i;
  bool negative = false;
  if (i < n && (field.at(i) == u'-' || field.at(i) == u'+')) negative = field.at(i++) == u'-';
  // isDigit() also accepts digits of other scripts, which the loop below would not read; the
  // second test limits the field to ASCII.
  if (i >= n || !field.at(i).isDigit() || field.at(i).unicode() > 0x7f) return false;
  // Saturates instead of wrapping: a hostile status never turns into a small one.
  qint64 value = 0;
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  for (; i < n && field.at(i).unicode() >= u'0' && field.at(i).unicode() <= u'9'; ++i) {
    const int digit = field.at(i).unicode() - u'0';
    // The limit is tested by division, before the multiplication could overflow.
    // 922337203685477580 followed by 7 is exactly the maximum and fits; followed by 8 it
    // saturates, and any further digits leave it there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  *status = negative ? -value : value;
  return true;
}

bool ZKNTrunkDecodeUtf8(const QByteArray& bytes, QString* text) {
  // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it back
  // for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  *text = decoder.decode(bytes);
  // Valid only after the assignment above, because decode() converts when its result is turned
  // into a string.
  return !decoder.hasError();
}

namespace {

void parseText(const QByteArray& body, ZKNTrunkReply& r) {
  QString text;
  if (!ZKNTrunkDecodeUtf8(body, &text)) {
    r.status = ZKNTrunkReply::UnreadableStatus;
    return;
  }
  // Only the pair splits; a lone line feed stays inside its line.
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  const QStringList fields = lines.first().split(u'\t');
  // A first field without a number (an HTML page, a portal) is unreadable,
  // not a success.
  if (!ZKNTrunkParseStatus(fields.first(), &r.status)) {
    r.status = ZKNTrunkReply::UnreadableStatus;
    return;
  }
  if (r.status > 0 && fields.size() > 1) r.message = fields.at(1);
  // "0\r\nA\r\nB\r\n" gives the values "A", "B" and an empty last one, since the closing pair also
  // splits.
  if (lines.size() > 1) r.values = lines.mid(1);
}

void parseJson(const QByteArray& body, ZKNTrunkReply& r) {
  // Set first, so that each early return below leaves the reply unreadable.
  r.status = ZKNTrunkReply::UnreadableStatus;
  // Wrapped in an array so that a bare value (a fragment) reads too.
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &parseError);
  // The size test rejects a body such as "1,2", which becomes a valid array once it is wrapped.
  if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
    return;
  const QJsonValue root = document.array().at(0);
  // Filled before the status is looked up, so a document without a usable status still reaches the
  // caller, with status 9999.
  r.objects = root.toVariant();
  const QJsonValue status =
      root.toObject().value(QLatin1String("titleData")).toObject().value(QLatin1String("status"));
  if (!status.isObject()) return;
  const QJsonValue code = status.toObject().value(QLatin1String("statusCode"));
  qint64 value = 0;
  if (code.isDouble()) {
    const double d = code.toDouble();
    // The bound lies below the largest qint64, which keeps the cast on the next line defined.
    if (!std::isfinite(d) || std::fabs(d) >= 9.0e18) return;
    // A whole number is taken exactly; for one with a fraction, such as 3.7, the truncated 3 is
    // used.
    value = code.toInteger(static_cast<qint64>(d));
  } else if (!code.isString() || !ZKNTrunkParseStatus(code.toString(), &value)) {
    return;
  }
  r.status = value;
  if (value > 0) {
    const QJsonValue name = status.toObject().value(QLatin1String("statusName"));
    if (name.isString()) r.message = name.toString();
  }
}

}  // namespace

ZKNTrunkReply ZKNTrunkReply::parse(const QByteArray& body, bool json) {
  ZKNTrunkReply reply;
  json ? parseJson(body, reply) : parseText(body, reply);
  return reply;
}
