// The series book's two text forms: the store's book dictionaries and the
// line kept in the series store. Both are outside input.
#include <QStringList>
#include <limits>

#include "library/ZKNBook.h"
#include "library/ZKNSeriesBook.h"

namespace {

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

// The leading decimal integer of a text, as a store field is read: blanks
// skipped, an optional sign, digits; saturated at the 64-bit limits.
qint64 leadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) negative = text.at(i++) == u'-';
  quint64 value = 0;
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
  for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
    const quint64 digit = quint64(text.at(i).unicode() - u'0');
    if (value > (limit - digit) / 10) {
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  if (negative) return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
  return qint64(value);
}

// An item number as a stored field is read: blanks skipped, digits after an
// optional "+", saturated; anything negative counts as 0.
quint64 leadingUnsigned(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  if (i < text.size() && text.at(i) == u'-') return 0;
  if (i < text.size() && text.at(i) == u'+') ++i;
  quint64 value = 0;
  for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
    const quint64 digit = quint64(text.at(i).unicode() - u'0');
    if (value > (std::numeric_limits<quint64>::max() - digit) / 10) return std::numeric_limits<quint64>::max();
    value = value * 10 + digit;
  }
  return value;
}

// The integer value of a dictionary value: numbers truncated, texts by
// their leading digits, anything else 0.
qint64 integerValue(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (!(d == d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return qint64(d);
  }
  if (v.typeId() == QMetaType::ULongLong) {
    const quint64 u = v.toULongLong();
    return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
  }
  if (isNumber(v)) return v.toLongLong();
  if (v.typeId() == QMetaType::QString) return leadingInteger(v.toString());
  return 0;
}

// An item number of a dictionary: numbers (negative ones as 0), texts by
// their leading digits.
quint64 itemNumber(const QVariant& v) {
  if (v.typeId() == QMetaType::ULongLong) return v.toULongLong();
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (!(d > 0)) return 0;
    return d >= 1.8446744073709552e19 ? std::numeric_limits<quint64>::max() : quint64(d);
  }
  if (v.typeId() == QMetaType::QString) return leadingUnsigned(v.toString());
  const qint64 n = integerValue(v);
  return n < 0 ? 0 : quint64(n);
}

// A book ID as the store sends it: a text, or a whole number as its
// decimal text; anything else gives none.
QString bookIDText(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) return v.toString();
  if (v.typeId() == QMetaType::Bool || !isNumber(v)) return QString();
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (!(d == d) || d != double(qint64(d))) return QString();
    return QString::number(qint64(d));
  }
  if (v.typeId() == QMetaType::ULongLong) return QString::number(v.toULongLong());
  return QString::number(v.toLongLong());
}

bool isOne(const QVariant& v) { return isNumber(v) && integerValue(v) == 1; }

// Tabs and line breaks would split the stored line or its record.
QString field(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) c = u' ';
  return out;
}

QString nonNull(const QString& s) { return s.isNull() ? QString(u""_qs) : s; }

QString yesNo(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
bool notNo(const QString& s) { return !s.startsWith(u'n'); }


}  // namespace

std::shared_ptr<ZKNSeriesBook> ZKNSeriesBook::initWithDictionary(const QVariantMap& dictionary,
                                                                 const BooksDictionary& books) {
  const QString bookID = bookIDText(dictionary.value(QStringLiteral("titleBookBookID")));
  if (!ZKNBookIDIsValid(bookID)) return nullptr;
  auto book = std::make_shared<ZKNSeriesBook>();
  book->bookID_ = bookID;
  const auto text = [&](const char* key) {
    const QVariant v = dictionary.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
  };
  book->bookName_ = text("titleBookName");
  book->writerName_ = text("titleBookAuthorName");
  const QVariant sale = dictionary.value(QStringLiteral("titleBookSaleFlag"));
  book->sale_ = isNumber(sale) ? sale.toBool() : true;
  book->thumbnailURL_ = text("titleBookThumb");
  const QVariant sku = dictionary.value(QStringLiteral("titleBookSKU"));
  if (isNumber(sku)) book->sku_ = itemNumber(sku);
  const QVariant trialSku = dictionary.value(QStringLiteral("titleBookTachiyomiSKU"));
  if (trialSku.isValid()) book->trialSku_ = itemNumber(trialSku);
  const QVariant bought = dictionary.value(QStringLiteral("titleBookBought"));
  const QVariant deleted = dictionary.value(QStringLiteral("titleBookTrunkDeleteFlag"));
  book->bought_ = isOne(bought);
  book->deleted_ = isOne(deleted);
  const QVariant trialID = dictionary.value(QStringLiteral("titleBookTachiyomiBookID"));
  if (trialID.isValid()) {
    const QString id = bookIDText(trialID);
    // A trial ID that could name a directory must be one.
    if (ZKNBookIDIsValid(id)) book->trialBookID_ = id;
  }
  book->updateLocal(books);
  book->trunk_ = integerValue(bought) == 1 && integerValue(deleted) == 0;
  return book;
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesBook::initWithString(const QString& line, const BooksDictionary* books) {
  const QStringList fields = line.split(u'\t');
  const auto at = [&](qsizetype i) { return i < fields.size() ? nonNull(fields.at(i)) : QString(); };
  const QString bookID = at(0);
  if (!bookID.isEmpty() && !ZKNBookIDIsValid(bookID)) return nullptr;
  auto book = std::make_shared<ZKNSeriesBook>();
  const qsizetype n = fields.size();
  book->bookID_ = bookID;
  book->bookName_ = at(1);
  book->writerName_ = at(2);
  book->trunk_ = n > 3 && fields.at(3) == QLatin1String("trunk");
  book->sale_ = n > 4 && notNo(fields.at(4));
  book->thumbnailURL_ = at(5);
  if (n > 6) book->sku_ = leadingUnsigned(fields.at(6));
  book->bought_ = n < 8 || notNo(fields.at(7));
  book->deleted_ = n < 9 || notNo(fields.at(8));
  if (n > 9) book->trialSku_ = leadingUnsigned(fields.at(9));
  if (n > 10) {
    const QString trialID = nonNull(fields.at(10));
    if (trialID.isEmpty() || ZKNBookIDIsValid(trialID)) book->trialBookID_ = trialID;
  }
  if (books) book->updateLocal(*books);
  return book;
}

QString ZKNSeriesBook::stringRepresentation() const {
  const QStringList fields = {
      field(nonNull(bookID_)),
      field(nonNull(bookName_)),
      field(nonNull(writerName_)),
      trunk_ ? QStringLiteral("trunk") : QString(u""_qs),
      yesNo(sale_),
      field(nonNull(thumbnailURL_)),
      QString::number(sku_),
      yesNo(bought_),
      yesNo(deleted_),
      QString::number(trialSku_),
      field(nonNull(trialBookID_)),
  };
  return fields.join(u'\t');
}

ZKNSeriesBook::Result ZKNSeriesBook::bookIDCompare(const ZKNSeriesBook* other) const {
  if (!other) return Result::Same;
  const int c = QString::compare(bookID_, other->bookID_, Qt::CaseSensitive);
  return c < 0 ? Result::Ascending : (c > 0 ? Result::Descending : Result::Same);
}

