#include "platform/graphics/Font.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QPaintDevice>
#include <QRawFont>
#include <cmath>

#include "platform/core/Bundle.h"

namespace platform {

namespace {

constexpr double kSystemFontSize = 13;
constexpr double kDefaultNamedFontSize = 12;

double sanitizedSize(double size, double fallback) {
  if (!std::isfinite(size) || size <= 0) return fallback;
  return std::min(size, 4096.0);
}

// An installed family matching `name` ignoring case, with its own spelling.
QString installedFamily(const QString& name) {
  if (name.isEmpty()) return {};
  const QStringList families = QFontDatabase::families();
  for (const QString& f : families) {
    if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
  }
  return {};
}

}  // namespace

FontAliases FontAliases::parse(const QString& text) {
  FontAliases table;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash >= 0) line.truncate(hash);
    qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    QString name = line.left(eq).trimmed();
    QStringList parts = line.mid(eq + 1).split(QLatin1Char(';'));
    Entry entry;
    entry.family = parts.value(0).trimmed();
    if (name.isEmpty() || entry.family.isEmpty()) continue;
    for (qsizetype i = 1; i < parts.size(); ++i) {
      QString option = parts[i].trimmed().toLower();
      if (option == QLatin1String("bold")) entry.bold = true;
      else if (option == QLatin1String("italic")) entry.italic = true;
    }
    table.entries_.insert(name, entry);
    table.folded_.insert(name.toCaseFolded(), entry);
  }
  return table;
}

FontAliases FontAliases::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The table is small; a bigger file is not ours.
  QByteArray bytes = file.read(1 << 20);
  return parse(QString::fromUtf8(bytes));
}

const FontAliases& FontAliases::shared() {
  static const FontAliases table = fromFile(Bundle::defaultResourcePath() + QStringLiteral("/fonts/aliases.txt"));
  return table;
}

std::optional<FontAliases::Entry> FontAliases::lookup(const QString& name) const {
  auto it = entries_.constFind(name);
  if (it != entries_.constEnd()) return *it;
  auto folded = folded_.constFind(name.toCaseFolded());
  if (folded != folded_.constEnd()) return *folded;
  return std::nullopt;
}

Font::Font(QString name, QString family, double size, bool bold, bool italic)
    : name_(std::move(name)), family_(std::move(family)), size_(size), bold_(bold), italic_(italic) {}

Font Font::systemFont(double size, FontWeight weight) {
  bool bold = weight == FontWeight::Bold;
  auto entry = FontAliases::shared().lookup(bold ? QStringLiteral(".system-bold") : QStringLiteral(".system"));
  QString family = entry ? installedFamily(entry->family) : QString();
  if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return Font(bold ? QStringLiteral(".system-bold") : QStringLiteral(".system"), family,
              sanitizedSize(size, kSystemFontSize), bold || (entry && entry->bold), false);
}

Font Font::fromName(const QString& name, double size) {
  double s = sanitizedSize(size, kDefaultNamedFontSize);
  if (auto entry = FontAliases::shared().lookup(name)) {
    QString family = installedFamily(entry->family);
    if (family.isEmpty()) return {};
    return Font(name, family, s, entry->bold, entry->italic);
  }
  QString family = installedFamily(name);
  if (family.isEmpty()) return {};
  return Font(name, family, s, false, false);
}

Font Font::fromFile(const QString& path, double size) {
  static QMutex mutex;
  static QHash<QString, QString> loaded;
  QMutexLocker lock(&mutex);
  QString family = loaded.value(path);
  if (family.isEmpty()) {
    int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return {};
    family = QFontDatabase::applicationFontFamilies(id).value(0);
    if (family.isEmpty()) return {};
    loaded.insert(path, family);
  }
  return Font(family, family, sanitizedSize(size, kDefaultNamedFontSize), false, false);
}

Font Font::withSize(double size) const {
  if (isNull()) return {};
  Font f = *this;
  f.size_ = sanitizedSize(size, size_);
  return f;
}

QFont Font::qfont(const QPaintDevice* device) const {
  QFont f(family_);
  f.setBold(bold_);
  f.setItalic(italic_);
  f.setHintingPreference(QFont::PreferNoHinting);
  int dpi = device ? device->logicalDpiY() : 72;
  if (dpi <= 0) dpi = 72;
  f.setPointSizeF(size_ > 0 ? size_ * 72.0 / dpi : 1);
  return f;
}

QRawFont Font::rawFontAt(double pixelSize) const {
  if (isNull()) return {};
  QRawFont raw = QRawFont::fromFont(qfont(nullptr));
  if (raw.isValid()) raw.setPixelSize(pixelSize);
  return raw;
}

QRawFont Font::rawFont() const { return rawFontAt(size_); }

double Font::ascender() const { return isNull() ? 0 : rawFont().ascent(); }
double Font::descender() const { return isNull() ? 0 : -rawFont().descent(); }
double Font::leading() const { return isNull() ? 0 : rawFont().leading(); }
double Font::capHeight() const { return isNull() ? 0 : rawFont().capHeight(); }
double Font::xHeight() const { return isNull() ? 0 : rawFont().xHeight(); }
double Font::lineHeight() const {
  if (isNull()) return 0;
  QRawFont raw = rawFont();
  return raw.ascent() + raw.descent() + std::max(0.0, raw.leading());
}

int Font::unitsPerEm() const {
  QRawFont raw = rawFont();
  return raw.isValid() ? int(raw.unitsPerEm()) : 0;
}

double Font::ascentUnits() const {
  int upm = unitsPerEm();
  return upm > 0 ? rawFontAt(upm).ascent() : 0;
}

double Font::descentUnits() const {
  int upm = unitsPerEm();
  return upm > 0 ? -rawFontAt(upm).descent() : 0;
}

QByteArray Font::fontTable(const char tag[4]) const {
  QRawFont raw = rawFont();
  if (!raw.isValid()) return {};
  char name[5] = {tag[0], tag[1], tag[2], tag[3], 0};
  return raw.fontTable(name);
}

std::vector<uint32_t> Font::glyphsForString(const QString& text) const {
  QRawFont raw = rawFont();
  if (!raw.isValid() || text.isEmpty()) return {};
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  return std::vector<uint32_t>(glyphs.begin(), glyphs.end());
}

std::vector<double> Font::advancesUnits(const std::vector<uint32_t>& glyphs) const {
  int upm = unitsPerEm();
  if (upm <= 0 || glyphs.empty()) return std::vector<double>(glyphs.size(), 0.0);
  QRawFont raw = rawFontAt(upm);
  QList<quint32> indexes(glyphs.begin(), glyphs.end());
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
  std::vector<double> out;
  out.reserve(glyphs.size());
  for (qsizetype i = 0; i < qsizetype(glyphs.size()); ++i) out.push_back(i < advances.size() ? advances[i].x() : 0);
  return out;
}

Rect Font::glyphBoundingBoxUnits(uint32_t glyph) const {
  int upm = unitsPerEm();
  if (upm <= 0) return {};
  QRectF box = rawFontAt(upm).boundingRect(glyph);
  return {box.x(), -box.bottom(), box.width(), box.height()};
}

}  // namespace platform
