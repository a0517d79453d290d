#include "platform/core/Strings.h"

#include <iconv.h>

#include <QCollator>
#include <QMutex>
#include <QStringDecoder>
#include <QUuid>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

ComparisonResult fromInt(int c) {
  return c < 0 ? ComparisonResult::Ascending : c > 0 ? ComparisonResult::Descending : ComparisonResult::Same;
}

qsizetype skipSpace(const QString& s, qsizetype i = 0) {
  while (i < s.size() && s.at(i).isSpace()) ++i;
  return i;
}

// Saturating decimal parse into [lo, hi].
template <typename T>
T parseInteger(const QString& s) {
  qsizetype i = skipSpace(s);
  bool negative = false;
  if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) negative = s.at(i++) == u'-';
  // Accumulate as a negative number so the minimum is reachable.
  const qint64 lo = std::numeric_limits<T>::min();
  const qint64 hi = std::numeric_limits<T>::max();
  qint64 acc = 0;
  bool saturated = false;
  for (; i < s.size(); ++i) {
    const char16_t c = s.at(i).unicode();
    if (c < u'0' || c > u'9') break;
    if (saturated) continue;
    const int d = c - u'0';
    if (acc < (lo + d) / 10) {
      saturated = true;
      continue;
    }
    acc = acc * 10 - d;
  }
  if (saturated) return negative ? static_cast<T>(lo) : static_cast<T>(hi);
  if (negative) return static_cast<T>(acc);
  // acc == lo first: negating the minimum overflows.
  if (acc == lo || -acc > hi) return static_cast<T>(hi);
  return static_cast<T>(-acc);
}

QMutex g_localeMutex;
QLocale g_collationLocale = QLocale::system();
int g_localeGeneration = 0;

struct CollatorSlot {
  int generation = -1;
  std::unique_ptr<QCollator> collator;
};

QCollator& threadCollator(bool caseInsensitive) {
  thread_local CollatorSlot collatorSlots[2];
  CollatorSlot& slot = collatorSlots[caseInsensitive ? 1 : 0];
  QLocale locale;
  int generation;
  {
    QMutexLocker lock(&g_localeMutex);
    locale = g_collationLocale;
    generation = g_localeGeneration;
  }
  if (!slot.collator || slot.generation != generation) {
    slot.collator = std::make_unique<QCollator>(locale);
    slot.collator->setCaseSensitivity(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    slot.generation = generation;
  }
  return *slot.collator;
}

// Strips trailing slashes except a lone root.
QString trimTrailingSlashes(const QString& path) {
  qsizetype n = path.size();
  while (n > 1 && path.at(n - 1) == u'/') --n;
  return path.left(n);
}

// Collapses runs of "/" into one.
QString collapseSlashes(const QString& path) {
  QString out;
  out.reserve(path.size());
  for (QChar c : path) {
    if (c == u'/' && !out.isEmpty() && out.back() == u'/') continue;
    out.append(c);
  }
  return out;
}

// Index of the "." that starts the extension of the last component, or -1.
qsizetype extensionDot(const QString& trimmed) {
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  const qsizetype dot = trimmed.lastIndexOf(u'.');
  // A leading dot names a hidden file, not an extension; a trailing one has
  // nothing after it.
  if (dot <= slash + 1 || dot == trimmed.size() - 1) return -1;
  return dot;
}

QByteArray iconvConvert(const char* to, const char* from, const QByteArray& in, bool* ok) {
  *ok = false;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray out;
  out.resize(in.size() * 4 + 16);
  char* inp = const_cast<char*>(in.constData());
  size_t inLeft = static_cast<size_t>(in.size());
  char* outp = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  bool good = true;
  while (inLeft > 0) {
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        const auto used = outp - out.data();
        out.resize(out.size() * 2);
        outp = out.data() + used;
        outLeft = static_cast<size_t>(out.size() - used);
        continue;
      }
      good = false;
      break;
    }
  }
  if (good && iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) good = false;
  iconv_close(cd);
  if (!good) return {};
  out.resize(outp - out.data());
  *ok = true;
  return out;
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

qint64 integerValue(const QString& s) {
  return parseInteger<qint64>(s);
}
qint64 longLongValue(const QString& s) {
  return parseInteger<qint64>(s);
}
int intValue(const QString& s) {
  return parseInteger<int>(s);
}

bool boolValue(const QString& s) {
  qsizetype i = skipSpace(s);
  if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) ++i;
  while (i < s.size() && s.at(i) == u'0') ++i;
  if (i >= s.size()) return false;
  const char16_t c = s.at(i).unicode();
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

double doubleValue(const QString& s) {
  qsizetype i = skipSpace(s);
  std::string text;
  bool negative = false;
  if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) negative = s.at(i++) == u'-';
  auto isDigit = [&](qsizetype k) { return k < s.size() && s.at(k) >= u'0' && s.at(k) <= u'9'; };
  qsizetype digits = 0;
  while (isDigit(i)) text.push_back(static_cast<char>(s.at(i++).unicode())), ++digits;
  if (i < s.size() && s.at(i) == u'.') {
    text.push_back('.');
    ++i;
    while (isDigit(i)) text.push_back(static_cast<char>(s.at(i++).unicode())), ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
    qsizetype k = i + 1;
    std::string exp = "e";
    if (k < s.size() && (s.at(k) == u'+' || s.at(k) == u'-'))
      exp.push_back(static_cast<char>(s.at(k++).unicode()));
    if (isDigit(k)) {
      while (isDigit(k)) exp.push_back(static_cast<char>(s.at(k++).unicode()));
      text += exp;
    }
  }
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small: infinity or zero by the exponent's sign.
    const auto e = text.find('e');
    const bool tiny = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -v : v;
}

float floatValue(const QString& s) {
  return static_cast<float>(doubleValue(s));
}

ComparisonResult compare(const QString& a, const QString& b) {
  return fromInt(QString::compare(a, b));
}

ComparisonResult caseInsensitiveCompare(const QString& a, const QString& b) {
  return fromInt(QString::compare(a, b, Qt::CaseInsensitive));
}

ComparisonResult localizedCompare(const QString& a, const QString& b) {
  return fromInt(threadCollator(false).compare(a, b));
}

ComparisonResult localizedCaseInsensitiveCompare(const QString& a, const QString& b) {
  return fromInt(threadCollator(true).compare(a, b));
}

void setCollationLocale(const QLocale& locale) {
  QMutexLocker lock(&g_localeMutex);
  g_collationLocale = locale == QLocale() ? QLocale::system() : locale;
  ++g_localeGeneration;
}

QLocale collationLocale() {
  QMutexLocker lock(&g_localeMutex);
  return g_collationLocale;
}

QString prefixUtf16(const QString& s, qsizetype n) {
  if (n <= 0) return s.isNull() ? QString() : QStringLiteral("");
  if (n >= s.size()) return s;
  if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate()) --n;
  return s.left(n);
}

QString lastPathComponent(const QString& path) {
  const QString t = trimTrailingSlashes(path);
  if (t == u"/") return t;
  return t.mid(t.lastIndexOf(u'/') + 1);
}

QString pathExtension(const QString& path) {
  const QString t = trimTrailingSlashes(path);
  const qsizetype dot = extensionDot(t);
  return dot < 0 ? QString(QStringLiteral("")) : t.mid(dot + 1);
}

QString stringByDeletingPathExtension(const QString& path) {
  const QString t = trimTrailingSlashes(path);
  const qsizetype dot = extensionDot(t);
  return dot < 0 ? t : t.left(dot);
}

QString stringByDeletingLastPathComponent(const QString& path) {
  const QString t = trimTrailingSlashes(collapseSlashes(path));
  if (t == u"/") return t;
  const qsizetype slash = t.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral("");
  if (slash == 0) return QStringLiteral("/");
  return t.left(slash);
}

QString stringByAppendingPathComponent(const QString& path, const QString& component) {
  if (path.isEmpty()) return trimTrailingSlashes(collapseSlashes(component));
  if (component.isEmpty()) return trimTrailingSlashes(collapseSlashes(path));
  return trimTrailingSlashes(collapseSlashes(path + u'/' + component));
}

QString stringByAppendingPathExtension(const QString& path, const QString& extension) {
  const QString t = trimTrailingSlashes(path);
  if (extension.isEmpty() || t.isEmpty() || t == u"/" || extension.contains(u'/')) return QStringLiteral("");
  return t + u'.' + extension;
}

QString pathStem(const QString& path) {
  return stringByDeletingPathExtension(lastPathComponent(path));
}

QStringList pathComponents(const QString& path) {
  QStringList out;
  if (path.isEmpty()) return out;
  if (path.startsWith(u'/')) out << QStringLiteral("/");
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) out << part;
  if (path.size() > 1 && path.endsWith(u'/')) out << QStringLiteral("/");
  return out;
}

QString hexString(const QByteArray& bytes, bool upperCase) {
  const QByteArray h = bytes.toHex();
  return QString::fromLatin1(upperCase ? h.toUpper() : h);
}

QByteArray dataFromHexString(const QString& hex) {
  if (hex.size() % 2 != 0) return {};
  QByteArray out;
  out.reserve(hex.size() / 2);
  for (qsizetype i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex.at(i).unicode()), lo = hexDigit(hex.at(i + 1).unicode());
    if (hi < 0 || lo < 0) return {};
    out.append(static_cast<char>(hi * 16 + lo));
  }
  if (out.isNull()) out = QByteArray("");
  return out;
}

QString uuidString() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString stringByAddingPercentEscapes(const QByteArray& bytes, const QString& extraToEscape) {
  static const char kKept[] = "!*'();:@&=+$,/?#[]-._~";
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool alnum = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    bool keep = alnum || (b != 0 && std::strchr(kKept, b) != nullptr);
    if (keep && extraToEscape.contains(QChar(b))) keep = false;
    if (keep) {
      out.append(QChar(b));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out.append(u'%');
      out.append(QChar(kHex[b >> 4]));
      out.append(QChar(kHex[b & 15]));
    }
  }
  return out;
}

QString stringByAddingPercentEscapes(const QString& s, const QString& extraToEscape) {
  return stringByAddingPercentEscapes(s.toUtf8(), extraToEscape);
}

QByteArray percentDecodedBytes(const QString& s) {
  QByteArray out("");
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s.at(i).unicode();
    if (c == u'%') {
      if (i + 2 >= s.size()) return {};
      const int hi = hexDigit(s.at(i + 1).unicode()), lo = hexDigit(s.at(i + 2).unicode());
      if (hi < 0 || lo < 0) return {};
      out.append(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c < 0x80) {
      out.append(static_cast<char>(c));
    } else {
      out.append(QString(QChar(c)).toUtf8());
    }
  }
  return out;
}

QString decodeShiftJIS(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QStringLiteral("");
  bool ok = false;
  const QByteArray utf16 = iconvConvert("UTF-16LE", "CP932", bytes, &ok);
  if (!ok) return {};
  QString out(static_cast<qsizetype>(utf16.size() / 2), Qt::Uninitialized);
  std::memcpy(out.data(), utf16.constData(), static_cast<size_t>(out.size()) * 2);
  return out;
}

QByteArray encodeShiftJIS(const QString& s) {
  if (s.isEmpty()) return QByteArray("");
  bool ok = false;
  const QByteArray in(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  QByteArray out = iconvConvert("CP932", "UTF-16LE", in, &ok);
  if (!ok) return {};
  return out;
}

QString decodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = d.decode(bytes.mid(3));
    return d.hasError() ? QString() : s;
  }
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    if (bytes.size() % 2 != 0) return {};
    QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                     QStringDecoder::Flag::Stateless);
    QString s = d.decode(bytes.mid(2));
    return d.hasError() ? QString() : s;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  if (!utf8.hasError()) return s.isNull() ? QStringLiteral("") : s;
  return decodeShiftJIS(bytes);
}

// --- formatting ---------------------------------------------------------------

namespace {

QString argAsText(const FormatArg::Value& v) {
  struct V {
    QString operator()(qint64 x) const { return QString::number(x); }
    QString operator()(quint64 x) const { return QString::number(x); }
    QString operator()(double x) const { return QString::number(x, 'g', 17); }
    QString operator()(const QString& x) const { return x.isNull() ? QStringLiteral("(null)") : x; }
    QString operator()(const QByteArray& x) const { return QString::fromUtf8(x); }
    QString operator()(std::uintptr_t x) const { return QStringLiteral("0x") + QString::number(x, 16); }
  };
  return std::visit(V{}, v);
}

qint64 argAsSigned(const FormatArg::Value& v) {
  if (auto p = std::get_if<qint64>(&v)) return *p;
  if (auto p = std::get_if<quint64>(&v)) return static_cast<qint64>(*p);
  if (auto p = std::get_if<double>(&v)) return std::isfinite(*p) ? static_cast<qint64>(*p) : 0;
  if (auto p = std::get_if<std::uintptr_t>(&v)) return static_cast<qint64>(*p);
  return 0;
}

double argAsDouble(const FormatArg::Value& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<qint64>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<quint64>(&v)) return static_cast<double>(*p);
  return 0;
}

QString pad(QString text, int width, bool left) {
  if (width > 0 && text.size() < width) {
    const QString fill(width - text.size(), u' ');
    text = left ? text + fill : fill + text;
  }
  return text;
}

std::string snprintfString(const std::string& spec, auto value) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  big.resize(static_cast<size_t>(n));
  return big;
}

}  // namespace

QString formatList(const QString& fmt, std::initializer_list<FormatArg> argList) {
  const std::vector<FormatArg> args(argList);
  size_t next = 0;
  auto take = [&]() -> const FormatArg::Value* {
    return next < args.size() ? &args[next++].value() : nullptr;
  };
  QString out;
  out.reserve(fmt.size() + 16);
  const qsizetype n = fmt.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = fmt.at(i);
    if (c != u'%') {
      out.append(c);
      continue;
    }
    const qsizetype start = i;
    ++i;
    if (i >= n) {
      out.append(u'%');
      break;
    }
    std::string flags;
    while (i < n && QStringView(u"-+ #0").contains(fmt.at(i)))
      flags.push_back(static_cast<char>(fmt.at(i++).unicode()));
    int width = -1, precision = -1;
    bool leftAlign = flags.find('-') != std::string::npos;
    auto readNumber = [&](int& target) {
      if (i < n && fmt.at(i) == u'*') {
        ++i;
        const auto* a = take();
        qint64 w = a ? argAsSigned(*a) : 0;
        if (&target == &width && w < 0) {
          leftAlign = true;
          flags.push_back('-');
          w = -w;
        }
        target = static_cast<int>(std::min<qint64>(w, 4096));
        return;
      }
      if (i < n && fmt.at(i).isDigit()) {
        target = 0;
        while (i < n && fmt.at(i) >= u'0' && fmt.at(i) <= u'9') {
          target = std::min(target * 10 + (fmt.at(i).unicode() - u'0'), 4096);
          ++i;
        }
      }
    };
    readNumber(width);
    if (i < n && fmt.at(i) == u'.') {
      ++i;
      precision = 0;
      readNumber(precision);
      if (precision < 0) precision = -1;
    }
    int lengthBits = 32;  // h: 16, hh: 8, l/ll/q/z/t/j: 64
    while (i < n) {
      const char16_t m = fmt.at(i).unicode();
      if (m == u'h')
        lengthBits = lengthBits == 16 ? 8 : 16;
      else if (m == u'l' || m == u'q' || m == u'z' || m == u't' || m == u'j')
        lengthBits = 64;
      else if (m == u'L')
        lengthBits = 64;
      else
        break;
      ++i;
    }
    if (i >= n) {
      out.append(fmt.mid(start));
      break;
    }
    const char16_t conv = fmt.at(i).unicode();
    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    // A conversion without an argument prints nothing.
    if (conv != u'%' && next >= args.size() && QStringView(u"@scCdiuxXofFeEgGaAp").contains(QChar(conv)))
      continue;
    switch (conv) {
      case u'%':
        out.append(u'%');
        break;
      case u'@': {
        const auto* a = take();
        QString t = a ? argAsText(*a) : QString();
        if (precision >= 0) t = prefixUtf16(t, precision);
        out.append(pad(t, width, leftAlign));
        break;
      }
      case u's': {
        const auto* a = take();
        QString t;
        if (a) {
          if (auto p = std::get_if<QByteArray>(a))
            t = QString::fromUtf8(*p);
          else
            t = argAsText(*a);
        }
        if (precision >= 0) t = prefixUtf16(t, precision);
        out.append(pad(t, width, leftAlign));
        break;
      }
      case u'c':
      case u'C': {
        const auto* a = take();
        const qint64 code = a ? argAsSigned(*a) : 0;
        QString t = conv == u'c' ? QString(QChar(static_cast<char16_t>(code & 0xFF)))
                                 : QString(QChar(static_cast<char16_t>(code & 0xFFFF)));
        out.append(pad(t, width, leftAlign));
        break;
      }
      case u'd':
      case u'i': {
        const auto* a = take();
        qint64 v = a ? argAsSigned(*a) : 0;
        if (lengthBits == 32)
          v = static_cast<int32_t>(v);
        else if (lengthBits == 16)
          v = static_cast<int16_t>(v);
        else if (lengthBits == 8)
          v = static_cast<int8_t>(v);
        out.append(QString::fromStdString(snprintfString(spec + "lld", static_cast<long long>(v))));
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        const auto* a = take();
        quint64 v = a ? static_cast<quint64>(argAsSigned(*a)) : 0;
        if (lengthBits == 32)
          v = static_cast<uint32_t>(v);
        else if (lengthBits == 16)
          v = static_cast<uint16_t>(v);
        else if (lengthBits == 8)
          v = static_cast<uint8_t>(v);
        out.append(QString::fromStdString(
            snprintfString(spec + "ll" + static_cast<char>(conv), static_cast<unsigned long long>(v))));
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A': {
        const auto* a = take();
        const double v = a ? argAsDouble(*a) : 0.0;
        out.append(QString::fromStdString(snprintfString(spec + static_cast<char>(conv), v)));
        break;
      }
      case u'p': {
        const auto* a = take();
        const quint64 v = a ? static_cast<quint64>(argAsSigned(*a)) : 0;
        out.append(pad(QStringLiteral("0x") + QString::number(v, 16), width, leftAlign));
        break;
      }
      default:
        // Unknown conversion: keep the text as written.
        out.append(fmt.mid(start, i - start + 1));
        break;
    }
  }
  return out;
}

}  // namespace platform
