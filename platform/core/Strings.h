#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <variant>

namespace platform {

// The three-way answer of the platform's comparisons.
enum class ComparisonResult : int { Ascending = -1, Same = 0, Descending = 1 };

// --- Numeric values of text -------------------------------------------------
// Leading white space, an optional sign, then decimal digits up to the first
// non-digit. No digits gives 0. Out-of-range values saturate at the type's
// limits, so "18446744073709551615" gives the largest value.
qint64 integerValue(const QString& s);
qint64 longLongValue(const QString& s);
int intValue(const QString& s);

// Leading white space, an optional sign and any zeros, then true on one of
// Y y T t or a digit 1-9; anything else is false.
bool boolValue(const QString& s);

// Leading white space, then the longest prefix that reads as a decimal
// floating-point number (sign, digits, point, exponent); 0 when there is
// none. Independent of the locale. Overflow gives +/- infinity.
double doubleValue(const QString& s);
float floatValue(const QString& s);

// --- Comparison -------------------------------------------------------------
ComparisonResult compare(const QString& a, const QString& b);  // by UTF-16 code units
ComparisonResult caseInsensitiveCompare(const QString& a, const QString& b);

// Collation of the system locale (ICU through QCollator). The locale can be
// pinned, e.g. for tests; an invalid/default QLocale() goes back to the system's.
ComparisonResult localizedCompare(const QString& a, const QString& b);
ComparisonResult localizedCaseInsensitiveCompare(const QString& a, const QString& b);
void setCollationLocale(const QLocale& locale);
QLocale collationLocale();

// --- UTF-16 -----------------------------------------------------------------
// The first n code units, one fewer when the cut would split a surrogate pair.
QString prefixUtf16(const QString& s, qsizetype n);

// --- Paths (slash-separated, as the platform's path methods) -----------------
QString lastPathComponent(const QString& path);
QString pathExtension(const QString& path);
QString stringByDeletingPathExtension(const QString& path);
QString stringByDeletingLastPathComponent(const QString& path);
QString stringByAppendingPathComponent(const QString& path, const QString& component);
// Empty when the extension is empty or the path has no last component.
QString stringByAppendingPathExtension(const QString& path, const QString& extension);
// The last component without its extension: "/a/b.tar.gz" -> "b.tar".
QString pathStem(const QString& path);
QStringList pathComponents(const QString& path);

// --- Hex, UUID, percent escapes ---------------------------------------------
QString hexString(const QByteArray& bytes, bool upperCase = false);
// Pairs of hex digits; null when the text has an odd length or a non-hex digit.
QByteArray dataFromHexString(const QString& hex);

// A new random UUID in the platform's text form: 36 upper-case characters.
QString uuidString();

// URL percent escaping of the UTF-8 bytes: letters, digits, "-._~" and the
// URL-legal reserved characters "!*'();:@&=+$,/?#[]" stay, unless listed in
// extraToEscape; everything else (including "%", space and non-ASCII) becomes
// %XX with upper-case digits.
QString stringByAddingPercentEscapes(const QString& s, const QString& extraToEscape = {});
// The same over given bytes (e.g. Shift_JIS text).
QString stringByAddingPercentEscapes(const QByteArray& bytes, const QString& extraToEscape = {});
// %XX decoded to bytes; null when an escape is malformed.
QByteArray percentDecodedBytes(const QString& s);

// --- Shift_JIS (the Windows code page 932 mapping: 0x5C is "\", 0x8160 is U+FF5E)
// Null QString when the bytes are not valid.
QString decodeShiftJIS(const QByteArray& bytes);
// Null QByteArray when a character has no mapping.
QByteArray encodeShiftJIS(const QString& s);

// Text of a file's bytes: a UTF-8 or UTF-16 byte-order mark, else UTF-8 when
// valid, else Shift_JIS; null when none of these fits.
QString decodeText(const QByteArray& bytes);

// --- printf-style formatting --------------------------------------------------
// format("%@ / %04d %lu %.2f%%", title, n, count, scale). Conversions:
// %@ (QString or any argument as text; a null QString prints "(null)"),
// %d %i %u %x %X %o with h hh l ll q z t j (no length: 32 bits, as the
// platform's int), %c, %s (const char* or QByteArray, UTF-8), %f %e %g %a
// and their upper-case forms, %p, %%, flags "-+ #0", width and precision
// (also "*"). A missing argument prints nothing; extra ones are ignored.
class FormatArg {
 public:
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, char>) FormatArg(T v)
      : v_(static_cast<qint64>(v)) {}
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) FormatArg(T v)
      : v_(static_cast<quint64>(v)) {}
  template <typename T>
  requires std::is_enum_v<T> FormatArg(T v) : v_(static_cast<qint64>(v)) {}
  FormatArg(bool v) : v_(static_cast<qint64>(v)) {}
  FormatArg(char v) : v_(static_cast<qint64>(v)) {}
  FormatArg(double v) : v_(v) {}
  FormatArg(float v) : v_(static_cast<double>(v)) {}
  FormatArg(const QString& v) : v_(v) {}
  FormatArg(const char* v) : v_(QByteArray(v)) {}
  FormatArg(const QByteArray& v) : v_(v) {}
  FormatArg(const void* v) : v_(reinterpret_cast<std::uintptr_t>(v)) {}

  using Value = std::variant<qint64, quint64, double, QString, QByteArray, std::uintptr_t>;
  const Value& value() const { return v_; }

 private:
  Value v_;
};

QString formatList(const QString& fmt, std::initializer_list<FormatArg> args);

template <typename... Args>
QString format(const QString& fmt, const Args&... args) {
  return formatList(fmt, {FormatArg(args)...});
}

}  // namespace platform
